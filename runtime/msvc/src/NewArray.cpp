// Operator new[](size_t): operator new(size_t), whichever that is. Each replaceable form of
// operator new and delete has an object of its own, as in MSVC's static runtime, so that a program
// replacing some of them links the rest from here.
#include <new>

void* __cdecl operator new[](size_t size) {
    return operator new(size);
}
