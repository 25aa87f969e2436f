// Operator delete(void*, nothrow_t): operator delete(void*). Each replaceable form of operator new
// and delete has an object of its own, as in MSVC's static runtime, so that a program replacing
// some of them links the rest from here.
#include <new>

void __cdecl operator delete(void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}
