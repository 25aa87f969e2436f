#pragma once

#include <cstddef>
#include <optional>

namespace Tshost::Support {

/// The bytes the process's heap has handed out and not taken back, as the C library counts
/// them; nothing when the C library cannot tell.
std::optional<std::size_t> heapBytesInUse();

} // namespace Tshost::Support
