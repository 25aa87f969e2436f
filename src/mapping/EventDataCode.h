#pragma once

#include <string>
#include <string_view>

namespace Norvik::Mapping {

/// What the extended-error-code leaf makes of one EventData value; the views point into it.
template <class Char> struct BasicEecCut {
    /// The characters between the first "EC=" and the next comma, as they stand; empty when
    /// there is no marker or no comma after it.
    std::basic_string_view<Char> code;
    bool marker = false; ///< "EC=" is there
    bool comma = false;  ///< a comma follows the first marker
    /// Everything after the first marker: what a tool shows when no comma ends the code.
    std::basic_string_view<Char> afterMarker;
};

using EecCut = BasicEecCut<char16_t>;

/// Cuts the code out of `eventData`, in either of the boundary's text types, telling whether
/// the marker and the comma were there.
template <class Char> BasicEecCut<Char> cutEecOf(std::basic_string_view<Char> eventData) {
    static constexpr Char kMarker[] = {Char('E'), Char('C'), Char('=')};
    const std::basic_string_view<Char> marker(kMarker, 3);
    BasicEecCut<Char> cut;
    const std::size_t at = eventData.find(marker);
    if (at == std::basic_string_view<Char>::npos)
        return cut;
    cut.marker = true;
    const std::size_t start = at + marker.size();
    cut.afterMarker = eventData.substr(start);
    const std::size_t comma = eventData.find(Char(','), start);
    if (comma == std::basic_string_view<Char>::npos)
        return cut;
    cut.comma = true;
    cut.code = eventData.substr(start, comma - start);
    return cut;
}

/// `cutEecOf` for the plug-in's own text.
inline EecCut cutEec(std::u16string_view eventData) {
    return cutEecOf(eventData);
}

/// The extended error code in `eventData`: `cutEec(eventData).code`, a view into `eventData`.
inline std::u16string_view extractEec(std::u16string_view eventData) {
    return cutEecOf(eventData).code;
}

} // namespace Norvik::Mapping
