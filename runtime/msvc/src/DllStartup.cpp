// The entry point of a DLL: constructs the module's static objects when the DLL is loaded and
// destroys them when it is unloaded, around the DLL's own DllMain, if it has one.
#include "StartupSections.h"

#include <vcruntime.h>
#include <windows.h>

extern "C" {
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI peecDefaultDllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        __security_init_cookie();
        peecInitializeExitTable(false);
        if (!peecRunInitializers())
            return FALSE;
    }
    const BOOL result = DllMain(instance, reason, reserved);
    if (reason == DLL_PROCESS_DETACH || (reason == DLL_PROCESS_ATTACH && !result))
        peecRunModuleExitTable();
    return result;
}
}

// A DLL without a DllMain of its own gets the one that accepts every notification.
#pragma comment(linker, "/alternatename:DllMain=peecDefaultDllMain")
