// The calls the compiler makes around the initialization of a local static object. Each object
// has a guard: 0 before, -1 while one thread constructs it, then an epoch number. A thread that
// has seen an epoch at least as new as the guard's skips the calls altogether (the compiler
// compares the guard with _Init_thread_epoch inline), which makes the common path lock-free.
#include <limits.h>
#include <windows.h>

namespace {
constexpr int kBeingInitialized = -1;
SRWLOCK lock = SRWLOCK_INIT;
CONDITION_VARIABLE initialized = CONDITION_VARIABLE_INIT;
} // namespace

extern "C" {
int _Init_global_epoch = INT_MIN;
__declspec(thread) int _Init_thread_epoch = INT_MIN;

// On return the guard is -1 when this thread is to construct the object.
void __cdecl _Init_thread_header(int* guard) {
    AcquireSRWLockExclusive(&lock);
    if (*guard == 0) {
        *guard = kBeingInitialized;
    } else {
        while (*guard == kBeingInitialized)
            SleepConditionVariableSRW(&initialized, &lock, INFINITE, 0);
        // Constructed by another thread, or that thread's constructor threw and the guard is 0
        // again: then this thread tries.
        if (*guard == 0)
            *guard = kBeingInitialized;
        else
            _Init_thread_epoch = _Init_global_epoch;
    }
    ReleaseSRWLockExclusive(&lock);
}

void __cdecl _Init_thread_footer(int* guard) {
    AcquireSRWLockExclusive(&lock);
    ++_Init_global_epoch;
    *guard = _Init_global_epoch;
    _Init_thread_epoch = _Init_global_epoch;
    ReleaseSRWLockExclusive(&lock);
    WakeAllConditionVariable(&initialized);
}

// The constructor threw: the next thread to arrive constructs the object.
void __cdecl _Init_thread_abort(int* guard) {
    AcquireSRWLockExclusive(&lock);
    *guard = 0;
    ReleaseSRWLockExclusive(&lock);
    WakeAllConditionVariable(&initialized);
}
}
