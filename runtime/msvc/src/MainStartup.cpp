// The entry point of a program with main: the arguments in the process's code page.
#include "ProgramStartup.h"

#include <corecrt_startup.h>
#include <stdlib.h>

int main(int argc, char** argv, char** environment);

extern "C" {
_ACRTIMP int* __cdecl __p___argc(void);
_ACRTIMP char*** __cdecl __p___argv(void);

int __cdecl mainCRTStartup() {
    if (!peecStartProgram())
        return 255;
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    _initialize_narrow_environment();
    exit(main(*__p___argc(), *__p___argv(), _get_initial_narrow_environment()));
}
}
