// Operator delete(void*): back to the UCRT heap. Each replaceable form of operator new and delete
// has an object of its own, as in MSVC's static runtime, so that a program replacing some of them
// links the rest from here.
#include <new>
#include <stdlib.h>

void __cdecl operator delete(void* block) noexcept {
    free(block);
}
