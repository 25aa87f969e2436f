// The cookie of the compiler's buffer-overrun checks (/GS): functions with arrays on the stack
// store it beside their return address and hand it back to __security_check_cookie before they
// return, which ends the process at once when it has changed. Each module draws its own at
// start-up, before any checked function runs.
#include <windows.h>

namespace {
// The value of an undrawn cookie, as in MSVC's runtime: a module whose cookie still has it was
// not started through its entry point.
constexpr UINT_PTR kDefaultCookie = 0x00002B992DDFA232ULL;
} // namespace

extern "C" {
UINT_PTR __security_cookie = kDefaultCookie;
UINT_PTR __security_cookie_complement = ~kDefaultCookie;

void __cdecl __security_init_cookie(void) {
    if (__security_cookie != kDefaultCookie)
        return;
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    UINT_PTR cookie = (static_cast<UINT_PTR>(now.dwHighDateTime) << 32) ^ now.dwLowDateTime;
    cookie ^= GetCurrentThreadId();
    cookie ^= GetCurrentProcessId();
    cookie ^=
        (static_cast<UINT_PTR>(counter.LowPart) << 32) ^ static_cast<UINT_PTR>(counter.QuadPart);
    cookie ^= reinterpret_cast<UINT_PTR>(&cookie);
    // The top 16 bits stay zero, so that a string overrun cannot rewrite the whole cookie.
    cookie &= 0x0000FFFFFFFFFFFFULL;
    if (cookie == kDefaultCookie)
        ++cookie;
    __security_cookie = cookie;
    __security_cookie_complement = ~cookie;
}
}

// Called in the epilogue with the return value already in rax: compares without touching any
// register but the flags, and fails fast (FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) on a mismatch.
__asm__(".text\n"
        ".globl __security_check_cookie\n"
        "__security_check_cookie:\n"
        "    cmpq __security_cookie(%rip), %rcx\n"
        "    jne 1f\n"
        "    ret\n"
        "1:\n"
        "    movl $2, %ecx\n"
        "    int $0x29\n");
