// The few pieces of the Visual C++ runtime's internal header that the STL's separately compiled
// sources use (src/filesystem.cpp): an owner of a block from the CRT heap, the typed allocation
// that makes one, and the current locale's code page.
#pragma once

#include <stdlib.h>

extern "C" _ACRTIMP unsigned int __cdecl ___lc_codepage_func(void);

template <class T> class __crt_unique_heap_ptr {
public:
    __crt_unique_heap_ptr() noexcept = default;
    explicit __crt_unique_heap_ptr(T* block) noexcept : block_(block) {}
    __crt_unique_heap_ptr(__crt_unique_heap_ptr&& other) noexcept : block_(other.release()) {}
    __crt_unique_heap_ptr& operator=(__crt_unique_heap_ptr&& other) noexcept {
        if (this != &other) {
            free(block_);
            block_ = other.release();
        }
        return *this;
    }
    __crt_unique_heap_ptr(const __crt_unique_heap_ptr&) = delete;
    __crt_unique_heap_ptr& operator=(const __crt_unique_heap_ptr&) = delete;
    ~__crt_unique_heap_ptr() { free(block_); }

    T* get() const noexcept { return block_; }
    T* release() noexcept {
        T* const block = block_;
        block_ = nullptr;
        return block;
    }
    explicit operator bool() const noexcept { return block_ != nullptr; }

private:
    T* block_ = nullptr;
};

// A block for count objects of type T, or an empty owner when the heap has none.
#define _malloc_crt_t(T, count)                                                                    \
    __crt_unique_heap_ptr<T>(static_cast<T*>(_calloc_crt_count(sizeof(T), (count))))

inline void* _calloc_crt_count(size_t size, size_t count) noexcept {
    return calloc(count, size);
}
