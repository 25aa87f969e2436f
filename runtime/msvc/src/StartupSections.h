// What the start-up objects share: the module's initializer tables and its exit table.
#pragma once

#include <corecrt_startup.h>

extern "C" {
// Runs the module's C initializers (.CRT$XI*, which may fail) and then its C++ dynamic
// initializers (.CRT$XC*); answers false when a C initializer failed.
bool peecRunInitializers();

// Makes the module's exit table ready: a program's atexit functions join the process's, which
// exit() runs; a DLL keeps its own, run when the DLL is unloaded.
void peecInitializeExitTable(bool isProgram);

// Runs and empties a DLL's exit table, latest registration first.
void peecRunModuleExitTable();
}
