// Operator new(size_t, align_val_t) on the UCRT's aligned heap, with the new handler. Each
// replaceable form of operator new and delete has an object of its own, as in MSVC's static
// runtime, so that a program replacing some of them links the rest from here.
#include "OperatorNewFailure.h"
#include <malloc.h>
#include <new.h>

void* __cdecl operator new(size_t size, std::align_val_t alignment) {
    const size_t bytes = size == 0 ? 1 : size;
    for (;;) {
        if (void* block = _aligned_malloc(bytes, static_cast<size_t>(alignment)))
            return block;
        if (_callnewh(bytes) == 0)
            PeecRuntime::throwBadAlloc(size);
    }
}
