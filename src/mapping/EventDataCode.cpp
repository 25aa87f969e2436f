/*
 * Cuts the text between the first "EC=" and the next comma out of an EventData value, with one
 * template serving both character types. The results are views, valid only while the caller's text
 * is.
 */
#include "mapping/EventDataCode.h"

namespace {

template <class Char>
Norvik::Mapping::BasicEecCut<Char> cutOf(std::basic_string_view<Char> eventData) {
    // Built from single characters because no one literal prefix suits both char16_t and wchar_t.
    static constexpr Char kMarker[] = {Char('E'), Char('C'), Char('=')};
    const std::basic_string_view<Char> marker(kMarker, 3);
    Norvik::Mapping::BasicEecCut<Char> cut;
    const std::size_t at = eventData.find(marker);
    if (at == std::basic_string_view<Char>::npos)
        return cut;
    cut.marker = true;
    const std::size_t start = at + marker.size();
    cut.afterMarker = eventData.substr(start);
    // Searching from `start` skips commas before the marker: in "a,EC=5,b" the marker is at 2,
    // `start` is 5, the comma is at 6 and the code is "5".
    const std::size_t comma = eventData.find(Char(','), start);
    if (comma == std::basic_string_view<Char>::npos)
        return cut;
    cut.comma = true;
    cut.code = eventData.substr(start, comma - start);
    return cut;
}

} // namespace

Norvik::Mapping::EecCut Norvik::Mapping::cutEec(std::u16string_view eventData) {
    return cutOf(eventData);
}

std::u16string_view Norvik::Mapping::extractEec(std::u16string_view eventData) {
    return cutOf(eventData).code;
}

#if defined(_WIN32)
std::wstring_view Norvik::Mapping::extractEec(std::wstring_view eventData) {
    return cutOf(eventData).code;
}
#endif
