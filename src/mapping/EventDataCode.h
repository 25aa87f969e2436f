#pragma once

#include <string>
#include <string_view>

namespace Norvik::Mapping {

/// What the extended-error-code leaf makes of one EventData value.
struct EecCut {
    /// The characters between the first "EC=" and the next comma, as they stand; empty when
    /// there is no marker or no comma after it.
    std::u16string_view code;
    bool marker = false; ///< "EC=" is there
    bool comma = false;  ///< a comma follows the first marker
    /// Everything after the first marker: what a tool shows when no comma ends the code.
    std::u16string_view afterMarker;
};

/// Cuts the code out of `eventData`; the views point into it.
EecCut cutEec(std::u16string_view eventData);

/// The code of `eventData` as the leaf stores it: `cutEec(eventData).code` as text.
std::u16string extractEec(std::u16string_view eventData);

} // namespace Norvik::Mapping
