#include "collectors/LeafLog.h"

#include "collectors/HostLog.h"
#include "mapping/ModelFiles.h"

#include "xml/XmlParseFailure.h"

#include <xercesc/util/XMLException.hpp>

#include <new>

namespace Norvik::Collectors {
namespace {

// A literal: the reason must not need memory of its own.
constexpr char16_t kOutOfMemory[] = u"not enough memory";

// A failure while reporting a failure (no memory for the message) is dropped: nothing may leave
// the lazy load. The name is formed again: the failure may have come before it was.
void reportLoadFailure(const std::u16string& modelBaseName, Mapping::MappingKind kind,
                       const char16_t* detail) noexcept {
    try {
        std::u16string message =
            u"Error loading '" + Mapping::mappingFileNameFromBaseName(modelBaseName, kind) + u"'";
        if (detail != nullptr)
            message.append(u": ").append(detail);
        writeHostLog(Troubleshooter::LevelError, message);
    } catch (...) {
    }
}

} // namespace
} // namespace Norvik::Collectors

void Norvik::Collectors::loadMappingLogged(
    const std::u16string& modelBaseName, Mapping::MappingKind kind,
    const std::function<void(const std::u16string& fileName)>& read) noexcept {
    try {
        read(Mapping::mappingFileNameFromBaseName(modelBaseName, kind));
    } catch (const Norvik::Xml::XmlParseFailure& failure) {
        reportLoadFailure(modelBaseName, kind, failure.reason().c_str());
    } catch (const XERCES_CPP_NAMESPACE::XMLException& exception) {
        const char16_t* text = exception.getMessage();
        reportLoadFailure(modelBaseName, kind, text != nullptr ? text : u"");
    } catch (const std::bad_alloc&) {
        reportLoadFailure(modelBaseName, kind, kOutOfMemory);
    } catch (...) {
        reportLoadFailure(modelBaseName, kind, nullptr);
    }
}

void Norvik::Collectors::warnAnswerZero(const std::u16string& message) {
    writeHostLog(Troubleshooter::LevelWarning, message);
}
