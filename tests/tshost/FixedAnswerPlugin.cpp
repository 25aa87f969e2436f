// A plug-in for tests whose one question, WHAT_PRODUCT, answers state 1 of 2 whatever the
// mapping files hold: a plug-in that the tool's own reading of the files must disagree with.

#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/PluginEntryPoints.h"

namespace {

constexpr Norvik::WideChar kId[] = NORVIK_WIDE("WHAT_PRODUCT");
constexpr Norvik::WideChar kName[] = NORVIK_WIDE("FixedAnswerCollector");

Norvik::StringRef literal(const Norvik::WideChar* text, std::int32_t length) {
    return {text, length};
}

class FixedAnswerCollector final : public Norvik::EvidenceCollector {
public:
    Norvik::StringRef getId() override { return literal(kId, 12); }
    Norvik::StringRef getName() override { return literal(kName, 20); }
    bool providesEvidence() override { return true; }
    std::int32_t getStateCount() override { return 2; }
    std::int32_t getState() override { return 1; }
    std::int32_t getChildCount() override { return 0; }
    Norvik::EvidenceCollector* getChild(std::int32_t /*index*/) override { return this; }
    bool setParameter(const Norvik::StringRef& /*name*/,
                      const Norvik::StringRef& /*value*/) override {
        return true;
    }
};

} // namespace

Norvik::EvidenceCollector* norvikLoadPlugin() {
    return new FixedAnswerCollector();
}

void norvikUnloadPlugin(Norvik::EvidenceCollector* collector) {
    delete collector;
}
