#pragma once

#include <cstddef>
#include <optional>

namespace Tshost::Support {

/// The bytes the process's heap has handed out and not taken back, as its allocator counts them
/// (the C library's, or AddressSanitizer's in such a build); nothing when it cannot tell.
std::optional<std::size_t> heapBytesInUse();

} // namespace Tshost::Support
