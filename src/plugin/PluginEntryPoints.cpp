#include "norvik/plugin/PluginEntryPoints.h"

#include "collectors/ProductEventEvidenceCollector.h"

// No exception may cross into the host through a C entry point: a composite that cannot be
// created (no memory for it or for one of its leaves) is answered as null.
Norvik::EvidenceCollector* norvikLoadPlugin() {
    try {
        return new ProductEventEvidenceCollector();
    } catch (...) {
        return nullptr;
    }
}

void norvikUnloadPlugin(Norvik::EvidenceCollector* collector) {
    delete collector;
}
