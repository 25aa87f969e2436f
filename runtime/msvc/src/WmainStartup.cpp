// The entry point of a program with wmain: the arguments in UTF-16, as Windows holds them.
#include "ProgramStartup.h"

#include <corecrt_startup.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv, wchar_t** environment);

extern "C" {
_ACRTIMP int* __cdecl __p___argc(void);
_ACRTIMP wchar_t*** __cdecl __p___wargv(void);

int __cdecl wmainCRTStartup() {
    if (!peecStartProgram())
        return 255;
    _configure_wide_argv(_crt_argv_unexpanded_arguments);
    _initialize_wide_environment();
    exit(wmain(*__p___argc(), *__p___wargv(), _get_initial_wide_environment()));
}
}
