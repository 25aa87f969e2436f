// Operator delete(void*, align_val_t, nothrow_t): the aligned form. Each replaceable form of
// operator new and delete has an object of its own, as in MSVC's static runtime, so that a program
// replacing some of them links the rest from here.
#include <new>

void __cdecl operator delete(void* block, std::align_val_t alignment,
                             const std::nothrow_t&) noexcept {
    operator delete(block, alignment);
}
