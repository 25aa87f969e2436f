#include "collectors/LeafLog.h"

#include "collectors/HostLog.h"

#include "xml/XmlParseFailure.h"

#include <xercesc/util/XMLException.hpp>

#include <new>

namespace Norvik::Collectors {
namespace {

// A literal: the reason must not need memory of its own.
constexpr char16_t kOutOfMemory[] = u"not enough memory";

// A failure while reporting a failure (no memory for the message) is dropped: nothing may leave
// the lazy load.
void reportLoadFailure(const std::u16string& fileName, const char16_t* detail) noexcept {
    try {
        std::u16string message = u"Error loading '" + fileName + u"'";
        if (detail != nullptr)
            message.append(u": ").append(detail);
        writeHostLog(Troubleshooter::LevelError, message);
    } catch (...) {
    }
}

} // namespace
} // namespace Norvik::Collectors

void Norvik::Collectors::loadMappingLogged(const std::u16string& fileName,
                                           const std::function<void()>& read) {
    try {
        read();
    } catch (const Norvik::Xml::XmlParseFailure& failure) {
        reportLoadFailure(fileName, failure.reason().c_str());
    } catch (const XERCES_CPP_NAMESPACE::XMLException& exception) {
        const char16_t* text = exception.getMessage();
        reportLoadFailure(fileName, text != nullptr ? text : u"");
    } catch (const std::bad_alloc&) {
        reportLoadFailure(fileName, kOutOfMemory);
    } catch (...) {
        reportLoadFailure(fileName, nullptr);
    }
}

void Norvik::Collectors::warnAnswerZero(const std::u16string& message) {
    writeHostLog(Troubleshooter::LevelWarning, message);
}
