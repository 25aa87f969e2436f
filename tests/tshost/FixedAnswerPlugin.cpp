// A plug-in for tests whose one question, WHAT_PRODUCT, answers state 1 of 2 whatever the
// mapping files hold: a plug-in that the tool's own reading of the files must disagree with.
// The host parameters State and States, given as decimal numbers, set the state and the count
// it answers instead, so that a test can make it answer a state its question does not have;
// given Throw, getState throws an int, which no host expects; Pause, in milliseconds, makes
// getState take that long.

#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/PluginEntryPoints.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

constexpr Norvik::WideChar kId[] = NORVIK_WIDE("WHAT_PRODUCT");
constexpr Norvik::WideChar kName[] = NORVIK_WIDE("FixedAnswerCollector");
constexpr Norvik::WideChar kState[] = NORVIK_WIDE("State");
constexpr Norvik::WideChar kStates[] = NORVIK_WIDE("States");
constexpr Norvik::WideChar kThrow[] = NORVIK_WIDE("Throw");
constexpr Norvik::WideChar kPause[] = NORVIK_WIDE("Pause");

Norvik::StringRef literal(const Norvik::WideChar* text, std::int32_t length) {
    return {text, length};
}

bool named(const Norvik::StringRef& name, const Norvik::WideChar* text, std::int32_t length) {
    if (name.length != length)
        return false;
    for (std::int32_t i = 0; i < length; ++i) {
        if (name.chars[i] != text[i])
            return false;
    }
    return true;
}

// An optional minus sign and decimal digits.
std::int32_t numberOf(const Norvik::StringRef& value) {
    std::int32_t i = value.length > 0 && value.chars[0] == '-' ? 1 : 0;
    const bool negative = i == 1;
    std::int64_t number = 0;
    for (; i < value.length && value.chars[i] >= '0' && value.chars[i] <= '9'; ++i)
        number = number * 10 + (value.chars[i] - '0');
    return static_cast<std::int32_t>(negative ? -number : number);
}

class FixedAnswerCollector final : public Norvik::EvidenceCollector {
public:
    Norvik::StringRef getId() override { return literal(kId, 12); }
    Norvik::StringRef getName() override { return literal(kName, 20); }
    bool providesEvidence() override { return true; }
    std::int32_t getStateCount() override { return states_; }
    std::int32_t getState() override {
        if (throws_)
            throw 42;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_));
        return state_;
    }
    std::int32_t getChildCount() override { return 0; }
    Norvik::EvidenceCollector* getChild(std::int32_t /*index*/) override { return this; }
    bool setParameter(const Norvik::StringRef& name, const Norvik::StringRef& value) override {
        if (named(name, kState, 5))
            state_ = numberOf(value);
        else if (named(name, kStates, 6))
            states_ = numberOf(value);
        else if (named(name, kThrow, 5))
            throws_ = true;
        else if (named(name, kPause, 5))
            pause_ = numberOf(value);
        return true;
    }

private:
    std::int32_t state_ = 1;
    std::int32_t states_ = 2;
    bool throws_ = false;
    std::int32_t pause_ = 0;
};

} // namespace

Norvik::EvidenceCollector* norvikLoadPlugin() {
    return new FixedAnswerCollector();
}

void norvikUnloadPlugin(Norvik::EvidenceCollector* collector) {
    delete collector;
}
