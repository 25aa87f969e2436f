// Operator new(size_t) on the UCRT heap: calls the new handler until the allocation
// succeeds or the handler gives up, then throws bad_alloc. Each replaceable form of operator new
// and delete has an object of its own, as in MSVC's static runtime, so that a program replacing
// some of them links the rest from here.
#include "OperatorNewFailure.h"
#include <malloc.h>
#include <new.h>

void* __cdecl operator new(size_t size) {
    for (;;) {
        if (void* block = malloc(size))
            return block;
        if (_callnewh(size) == 0)
            PeecRuntime::throwBadAlloc(size);
    }
}
