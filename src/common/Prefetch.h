#pragma once

#include <cstddef>
#include <cstdint>

namespace Norvik::Memory {

/// Asks the processor to bring the cache line that holds `address` in, without waiting for it.
/// A hint only: it never faults, also for an address past an end, and compilers without the
/// builtin make it nothing.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

/// `prefetch` for every 64-byte cache line that the `bytes` from `begin` touch.
inline void prefetchRange(const void* begin, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~std::uintptr_t{63};
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    for (std::uintptr_t line = first; line < end; line += 64)
        prefetch(reinterpret_cast<const void*>(line));
}

} // namespace Norvik::Memory
