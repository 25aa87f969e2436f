// What the runtime's operator new forms share: the failure after the new handler gave up.
#pragma once

#include <new>
#include <stddef.h>

namespace PeecRuntime {
[[noreturn]] inline void throwBadAlloc(size_t size) {
    if (size == static_cast<size_t>(-1))
        throw std::bad_array_new_length();
    throw std::bad_alloc();
}
} // namespace PeecRuntime
