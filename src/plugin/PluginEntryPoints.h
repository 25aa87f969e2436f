#pragma once

#include "collector/EvidenceCollector.h"

#if defined(_WIN32)
// The module's .def file names the exports.
#define NORVIK_PLUGIN_EXPORT
#else
#define NORVIK_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

/// Creates a new composite collector with its three leaves; null when it cannot be created.
NORVIK_PLUGIN_EXPORT Norvik::EvidenceCollector* norvikLoadPlugin();

/// Destroys a collector that `norvikLoadPlugin` answered; null does nothing.
NORVIK_PLUGIN_EXPORT void norvikUnloadPlugin(Norvik::EvidenceCollector* collector);
}
