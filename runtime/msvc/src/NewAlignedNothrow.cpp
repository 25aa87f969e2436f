// Operator new(size_t, align_val_t, nothrow_t): null where the aligned form throws. Each
// replaceable form of operator new and delete has an object of its own, as in MSVC's static
// runtime, so that a program replacing some of them links the rest from here.
#include <new>

void* __cdecl operator new(size_t size, std::align_val_t alignment,
                           const std::nothrow_t&) noexcept {
    try {
        return operator new(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
