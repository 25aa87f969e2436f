// operator new and delete on the UCRT's heap, as MSVC's static runtime defines them: new calls
// the new handler until the allocation succeeds or the handler gives up, then throws bad_alloc.
// Each module has its own copy, so memory is always freed by the module's runtime, the UCRT
// DLL, which all modules share.
#include <malloc.h>
#include <new.h>
#include <new>
#include <stdlib.h>

namespace {
// Implements the module's operator new and delete on two UCRT allocators: malloc with free, and
// _aligned_malloc with _aligned_free. The two throwing scalar forms of new do the allocating, and
// the nothrow and array forms forward to them. Every delete form frees directly, ignoring any
// size, alignment or tag. The two families must not be mixed, because an aligned block's pointer
// is generally not the start of the underlying heap block.
[[noreturn]] void throwBadAlloc(size_t size) {
    // An array new expression passes the largest size_t when its byte count overflows: 2^61
    // elements of 8 bytes would need 2^64. bad_array_new_length derives from bad_alloc, so
    // handlers for bad_alloc catch both.
    if (size == static_cast<size_t>(-1))
        throw std::bad_array_new_length();
    throw std::bad_alloc();
}
} // namespace

void* __cdecl operator new(size_t size) {
    for (;;) {
        if (void* block = malloc(size))
            return block;
        // Zero means that no handler is installed or that it gave up. Otherwise the handler may
        // have released memory, so the loop tries again, without limit for as long as the handler
        // keeps asking. An exception thrown by the handler passes straight to the caller.
        if (_callnewh(size) == 0)
            throwBadAlloc(size);
    }
}

void* __cdecl operator new(size_t size, std::align_val_t alignment) {
    // Even a request for 0 bytes must yield a usable non-null pointer, so it becomes a request for
    // 1.
    const size_t bytes = size == 0 ? 1 : size;
    for (;;) {
        if (void* block = _aligned_malloc(bytes, static_cast<size_t>(alignment)))
            return block;
        if (_callnewh(bytes) == 0)
            throwBadAlloc(size);
    }
}

// Runs the throwing form, new handler included, and turns whatever is thrown into null; an
// exception leaving a noexcept function would end the program.
void* __cdecl operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* __cdecl operator new(size_t size, std::align_val_t alignment,
                           const std::nothrow_t&) noexcept {
    try {
        return operator new(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void* __cdecl operator new[](size_t size) {
    return operator new(size);
}
void* __cdecl operator new[](size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void* __cdecl operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* __cdecl operator new[](size_t size, std::align_val_t alignment,
                             const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}

// Deleting null is harmless, as free ignores it.
void __cdecl operator delete(void* block) noexcept {
    free(block);
}
void __cdecl operator delete(void* block, size_t) noexcept {
    free(block);
}
void __cdecl operator delete(void* block, const std::nothrow_t&) noexcept {
    free(block);
}
void __cdecl operator delete[](void* block) noexcept {
    free(block);
}
void __cdecl operator delete[](void* block, size_t) noexcept {
    free(block);
}
void __cdecl operator delete[](void* block, const std::nothrow_t&) noexcept {
    free(block);
}

// The alignment is not needed: _aligned_malloc keeps what _aligned_free needs to find the original
// block.
void __cdecl operator delete(void* block, std::align_val_t) noexcept {
    _aligned_free(block);
}
void __cdecl operator delete(void* block, size_t, std::align_val_t) noexcept {
    _aligned_free(block);
}
void __cdecl operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    _aligned_free(block);
}
void __cdecl operator delete[](void* block, std::align_val_t) noexcept {
    _aligned_free(block);
}
void __cdecl operator delete[](void* block, size_t, std::align_val_t) noexcept {
    _aligned_free(block);
}
void __cdecl operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    _aligned_free(block);
}
