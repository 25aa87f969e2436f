#include "mapping/EventDataCode.h"

namespace {

template <class Char> std::basic_string_view<Char> cutEec(std::basic_string_view<Char> eventData) {
    static constexpr Char kMarker[] = {Char('E'), Char('C'), Char('=')};
    const std::basic_string_view<Char> marker(kMarker, 3);
    const std::size_t at = eventData.find(marker);
    if (at == std::basic_string_view<Char>::npos)
        return {};
    const std::size_t start = at + marker.size();
    const std::size_t comma = eventData.find(Char(','), start);
    if (comma == std::basic_string_view<Char>::npos)
        return {};
    return eventData.substr(start, comma - start);
}

} // namespace

std::u16string_view Norvik::Mapping::extractEec(std::u16string_view eventData) {
    return cutEec(eventData);
}

#if defined(_WIN32)
std::wstring_view Norvik::Mapping::extractEec(std::wstring_view eventData) {
    return cutEec(eventData);
}
#endif
