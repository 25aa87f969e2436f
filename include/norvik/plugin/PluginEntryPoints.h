#pragma once

// The two C functions every evidence-collector plug-in exports, and what a host needs to find
// them. Installed as <norvik/plugin/PluginEntryPoints.h>; plug-ins define the two functions
// (this project's plug-in too, from this very declaration), hosts look them up by name.
//
// Lifetime: every text a collector answers (`getId`, `getName`, `getDescription`) is a constant
// of the library. It stays valid, unchanged, after the collector is unloaded, until the library
// itself is closed (dlclose, FreeLibrary). A collector stays valid until it is handed to
// `norvikUnloadPlugin`; its children belong to it and go with it.

#include "../collector/EvidenceCollector.h"

#if defined(_WIN32)
// The plug-in module names the two exports in its .def file; a plug-in of your own does the same.
#define NORVIK_PLUGIN_EXPORT
#else
#define NORVIK_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

/// Creates a new root collector (this project's: the composite with its three leaves); null when
/// it cannot be created. No exception leaves it.
NORVIK_PLUGIN_EXPORT Norvik::EvidenceCollector* norvikLoadPlugin();

/// Destroys a collector that `norvikLoadPlugin` answered, with its children; null does nothing.
NORVIK_PLUGIN_EXPORT void norvikUnloadPlugin(Norvik::EvidenceCollector* collector);
}

namespace Norvik {

/// The type of `norvikLoadPlugin`, for the address a host looks up.
using LoadPluginFunction = EvidenceCollector* (*)();
/// The type of `norvikUnloadPlugin`.
using UnloadPluginFunction = void (*)(EvidenceCollector* collector);

/// The exported names, as a host looks them up (dlsym, GetProcAddress).
inline constexpr char kLoadPluginName[] = "norvikLoadPlugin";
inline constexpr char kUnloadPluginName[] = "norvikUnloadPlugin";

#if defined(_WIN32)
/// This project's plug-in library's file name.
inline constexpr char kPluginFileName[] = "ProductEventEvidenceCollector.dll";
/// The host's main library that every plug-in imports the log from; found beside the plug-in.
inline constexpr char kHostLibraryFileName[] = "tshostmain.dll";
#else
/// This project's plug-in library's file name, as installed in `<prefix>/lib/tshost`.
inline constexpr char kPluginFileName[] = "ProductEventEvidenceCollector.so";
/// The host's main library that every plug-in imports the log from; found beside the plug-in.
inline constexpr char kHostLibraryFileName[] = "libtshostmain.so";
#endif

} // namespace Norvik
