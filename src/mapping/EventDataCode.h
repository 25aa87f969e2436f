#pragma once

#include <string_view>

namespace Norvik::Mapping {

/// The extended error code in `eventData`: the characters between the first "EC=" and the next
/// comma, as they stand; empty when there is no marker or no comma after it. A view into
/// `eventData`.
std::u16string_view extractEec(std::u16string_view eventData);

#if defined(_WIN32)
/// The same for the boundary's own text type, so that a host's record is cut where it lies.
std::wstring_view extractEec(std::wstring_view eventData);
#endif

} // namespace Norvik::Mapping
