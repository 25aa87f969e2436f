// What both entry points of a console program do before main or wmain: tell the runtime what
// kind of program this is, take over exit functions and run the module's initializers.
#include "ProgramStartup.h"

#include "StartupSections.h"

#include <stdlib.h>
#include <vcruntime.h>

extern "C" {
_ACRTIMP void __cdecl _set_app_type(_crt_app_type type);
}

bool peecStartProgram() {
    __security_init_cookie();
    _set_app_type(_crt_console_app);
    peecInitializeExitTable(true);
    return peecRunInitializers();
}
