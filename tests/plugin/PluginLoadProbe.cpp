// Loads a plug-in by path with dlopen, creates and destroys its collector through the two
// exports, and exits 0 when all of it worked. Links nothing but the C library's loader.

#include "norvik/collector/EvidenceCollector.h"

#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plugin_load_probe PLUGIN\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using Load = Norvik::EvidenceCollector* (*)();
    using Unload = void (*)(Norvik::EvidenceCollector*);
    auto load = reinterpret_cast<Load>(dlsym(library, "norvikLoadPlugin"));
    auto unload = reinterpret_cast<Unload>(dlsym(library, "norvikUnloadPlugin"));
    if (load == nullptr || unload == nullptr) {
        std::fprintf(stderr, "missing export\n");
        return 1;
    }
    Norvik::EvidenceCollector* collector = load();
    const bool ok = collector != nullptr && collector->getChildCount() == 3;
    unload(collector);
    dlclose(library);
    return ok ? 0 : 1;
}
