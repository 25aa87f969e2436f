// A plug-in with one leaf that, while it is unloaded, writes a host log message and a line to
// standard output: what a host keeps of them shows that its log sink and its capture of the
// output are still in place when the plug-in goes.

#include "norvik/collector/EvidenceCollector.h"
#include "norvik/host/Singleton.h"
#include "norvik/plugin/PluginEntryPoints.h"

#include <cstdio>

namespace {

constexpr Norvik::WideChar kId[] = NORVIK_WIDE("WHAT_NOISE");
constexpr Norvik::WideChar kName[] = NORVIK_WIDE("UnloadNoiseCollector");

template <std::size_t N> Norvik::StringRef constant(const Norvik::WideChar (&text)[N]) {
    return {text, static_cast<std::int32_t>(N - 1)};
}

class UnloadNoiseCollector final : public Norvik::EvidenceCollector {
public:
    ~UnloadNoiseCollector() override {
        Troubleshooter::Singleton<Troubleshooter::Log>::getSingleton()._log(
            Troubleshooter::LevelWarning, NORVIK_WIDE("unloading WHAT_NOISE"));
        std::fputs("WHAT_NOISE unloaded\n", stdout);
    }
    Norvik::StringRef getId() override { return constant(kId); }
    Norvik::StringRef getName() override { return constant(kName); }
    bool providesEvidence() override { return true; }
    std::int32_t getStateCount() override { return 2; }
    std::int32_t getState() override { return 1; }
    std::int32_t getChildCount() override { return 0; }
    Norvik::EvidenceCollector* getChild(std::int32_t /*index*/) override { return this; }
};

} // namespace

Norvik::EvidenceCollector* norvikLoadPlugin() {
    try {
        return new UnloadNoiseCollector();
    } catch (...) {
        return nullptr;
    }
}

void norvikUnloadPlugin(Norvik::EvidenceCollector* collector) {
    delete collector;
}
