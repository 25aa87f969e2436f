#pragma once

#include <string>
#include <string_view>

namespace Norvik::Mapping {

/// The extended error code in `eventData`: the characters between the first "EC=" and the next
/// comma, as they stand; empty when there is no marker or no comma after it.
std::u16string extractEec(std::u16string_view eventData);

} // namespace Norvik::Mapping
