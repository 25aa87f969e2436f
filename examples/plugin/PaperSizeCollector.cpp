// A plug-in with one leaf: PAPER_SIZE, settled from the host parameter PaperSize (state 1 for
// A4, 2 for Letter, 0 for none). An unknown size is written to the host log as a warning.

#include <norvik/host/Singleton.h>
#include <norvik/plugin/PluginEntryPoints.h>

#include <new>

namespace {

constexpr Norvik::WideChar kId[] = NORVIK_WIDE("PAPER_SIZE");
constexpr Norvik::WideChar kName[] = NORVIK_WIDE("PaperSizeCollector");
constexpr Norvik::WideChar kParameter[] = NORVIK_WIDE("PaperSize");

// Texts received are exactly `length` characters, not zero-terminated; null when empty.
Norvik::WideStringView viewOf(const Norvik::StringRef& text) {
    if (text.chars == nullptr || text.length <= 0)
        return {};
    return {text.chars, static_cast<std::size_t>(text.length)};
}

class PaperSizeCollector final : public Norvik::EvidenceCollector {
public:
    // Answered texts are the library's constants, valid until the library is unloaded.
    Norvik::StringRef getId() override { return {kId, sizeof kId / sizeof kId[0] - 1}; }
    Norvik::StringRef getName() override { return {kName, sizeof kName / sizeof kName[0] - 1}; }
    bool providesEvidence() override { return true; }
    std::int32_t getStateCount() override { return 3; }
    std::int32_t getState() override { return state_; }
    std::int32_t getChildCount() override { return 0; }
    // A leaf answers itself for any index.
    Norvik::EvidenceCollector* getChild(std::int32_t /*index*/) override { return this; }
    // getDescription: the interface's own, from Norvik::collector.

    bool setParameter(const Norvik::StringRef& name, const Norvik::StringRef& value) override {
        if (viewOf(name) != kParameter)
            return false;
        const Norvik::WideStringView size = viewOf(value);
        if (size == NORVIK_WIDE("A4")) {
            state_ = 1;
        } else if (size == NORVIK_WIDE("Letter")) {
            state_ = 2;
        } else {
            state_ = 0;
            warn(NORVIK_WIDE("unknown paper size: "), size);
        }
        return true;
    }

private:
    // No exception may leave a call into the plug-in: a message that cannot be made is dropped.
    static void warn(Norvik::WideStringView what, Norvik::WideStringView detail) {
        try {
            Norvik::WideString message(what);
            message += detail;
            Troubleshooter::Singleton<Troubleshooter::Log>::getSingleton()._log(
                Troubleshooter::LevelWarning, message);
        } catch (...) {
        }
    }

    std::int32_t state_ = 0;
};

} // namespace

Norvik::EvidenceCollector* norvikLoadPlugin() {
    return new (std::nothrow) PaperSizeCollector();
}

void norvikUnloadPlugin(Norvik::EvidenceCollector* collector) {
    delete collector;
}
