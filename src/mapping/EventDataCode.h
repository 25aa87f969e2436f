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

/// Cuts the code out of `eventData`, telling whether the marker and the comma were there.
EecCut cutEec(std::u16string_view eventData);

/// The extended error code in `eventData`: `cutEec(eventData).code`, a view into `eventData`.
std::u16string_view extractEec(std::u16string_view eventData);

#if defined(_WIN32)
/// The same for the boundary's own text type, so that a host's record is cut where it lies.
std::wstring_view extractEec(std::wstring_view eventData);
#endif

} // namespace Norvik::Mapping
