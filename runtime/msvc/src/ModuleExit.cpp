// atexit and _onexit for the module. The compiler registers the destructor of every object with
// static storage through atexit. A DLL must destroy its objects when it is unloaded, before its
// code goes away, so it keeps its own table; a program's functions run at exit() with the
// process's.
#include "StartupSections.h"

#include <stdlib.h>

namespace {
_onexit_table_t moduleTable;
bool isProgram = false;
} // namespace

extern "C" {
void peecInitializeExitTable(bool program) {
    isProgram = program;
    _initialize_onexit_table(&moduleTable);
}

void peecRunModuleExitTable() {
    _execute_onexit_table(&moduleTable);
}

_onexit_t __cdecl _onexit(_onexit_t function) {
    if (isProgram)
        return _crt_atexit(reinterpret_cast<_PVFV>(function)) == 0 ? function : nullptr;
    return _register_onexit_function(&moduleTable, function) == 0 ? function : nullptr;
}

int __cdecl atexit(void(__cdecl* function)(void)) {
    return _onexit(reinterpret_cast<_onexit_t>(function)) != nullptr ? 0 : -1;
}
}
