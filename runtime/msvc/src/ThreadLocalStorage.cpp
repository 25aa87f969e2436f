// The module's thread-local storage directory. The linker gathers thread_local variables into
// .tls; the loader copies the template between _tls_start and _tls_end for every thread and
// stores the module's slot in _tls_index. The linker finds the directory by the name _tls_used.
#include <windows.h>

#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
#pragma section(".CRT$XLA", long, read)
#pragma section(".CRT$XLZ", long, read)

extern "C" {
ULONG _tls_index = 0;
// ".tls" sorts before the compiler's ".tls$", so the template starts with _tls_start.
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
// The (empty) table of TLS callbacks.
__declspec(allocate(".CRT$XLA")) PIMAGE_TLS_CALLBACK __xl_a = nullptr;
__declspec(allocate(".CRT$XLZ")) PIMAGE_TLS_CALLBACK __xl_z = nullptr;
}

// The directory (IMAGE_TLS_DIRECTORY64) must hold its addresses before any code runs, as the
// loader reads it; in C++ addresses cast to integers would be filled in at start-up, too late.
__asm__(".section .rdata$T,\"dr\"\n"
        ".p2align 3\n"
        ".globl _tls_used\n"
        "_tls_used:\n"
        ".quad _tls_start\n" // StartAddressOfRawData
        ".quad _tls_end\n"   // EndAddressOfRawData
        ".quad _tls_index\n" // AddressOfIndex
        ".quad __xl_a + 8\n" // AddressOfCallBacks, after the leading marker
        ".long 0\n"          // SizeOfZeroFill
        ".long 0\n");        // Characteristics
