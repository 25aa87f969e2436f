// Operator new(size_t, nothrow_t): operator new(size_t), null where it throws. Each replaceable
// form of operator new and delete has an object of its own, as in MSVC's static runtime, so that a
// program replacing some of them links the rest from here.
#include <new>

void* __cdecl operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
