#include "xml/XmlParseFailure.h"

#include "common/StringFunctions.h"

#include <string>
#include <system_error>
#include <utility>

namespace Norvik::Xml {
namespace {

// "1,234,567": limits are tens of megabytes, easier read grouped.
std::u16string groupedDigits(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::u16string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 gets one
        // at i = 1 and i = 4. Excluding i = 0 keeps 123456 from starting with one.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += static_cast<char16_t>(digits[i]);
    }
    return out;
}

} // namespace

XmlParseFailure::XmlParseFailure(std::u16string reason) : reason_(std::move(reason)) {}

XmlParseFailure XmlParseFailure::memoryLimit(std::size_t limit) {
    return XmlParseFailure(u"the file needs more memory than the parse's limit of " +
                           groupedDigits(limit) + u" bytes allows");
}

XmlParseFailure XmlParseFailure::readFailure(int error) {
    // The system's words, when they are UTF-8 (they follow the process's locale); else the number.
    std::u16string words;
    std::size_t badOffset = 0;
    if (!Text::fromUtf8(std::generic_category().message(error), words, badOffset))
        words = u"error " + Text::toUtf16(std::to_string(error));
    return XmlParseFailure(u"cannot read the file (" + words + u")");
}

const char* XmlParseFailure::what() const noexcept {
    return "the XML parser gave up on the file";
}

} // namespace Norvik::Xml
