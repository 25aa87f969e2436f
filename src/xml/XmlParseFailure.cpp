/*
 * Carries the reason for an abandoned parse as UTF-16 text, while what() returns a fixed message.
 */
#include "xml/XmlParseFailure.h"

#include <string>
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

const char* XmlParseFailure::what() const noexcept {
    return "the XML parser gave up on the file";
}

} // namespace Norvik::Xml
