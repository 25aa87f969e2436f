// A small plug-in, a composite over two leaves, that keeps every rule of the contract except the
// one its build names: BROKEN_MISSING_EXPORT, BROKEN_EXTRA_EXPORT, BROKEN_UNTERMINATED_TEXT,
// BROKEN_NULL_CHILD, BROKEN_LEAK, BROKEN_UNLOAD_NULL, BROKEN_HUGE_CHILD_COUNT,
// BROKEN_STATE_OUT_OF_RANGE, BROKEN_NULL_LOAD, BROKEN_LOOPS_STATE (a leaf's getState never
// returns), BROKEN_THROWING_PARAMETER or BROKEN_NEGATIVE_LENGTH (a leaf's name has length -1).
// Built without any of them it keeps them all.

#include "norvik/plugin/PluginEntryPoints.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Norvik::EvidenceCollector;
using Norvik::StringRef;
using Norvik::WideChar;

#if defined(BROKEN_NEGATIVE_LENGTH)
// A zero just before the name, where its length -1 points: read as a length, it looks like an
// empty text that is zero-terminated.
constexpr WideChar kZeroAndLeafName[] = NORVIK_WIDE("\0BrokenLeafZ");
#else
constexpr WideChar kLeafName[] = NORVIK_WIDE("BrokenLeafZ");
#endif
constexpr WideChar kRootName[] = NORVIK_WIDE("BrokenComposite");
constexpr WideChar kFirstId[] = NORVIK_WIDE("FIRST");
constexpr WideChar kSecondId[] = NORVIK_WIDE("SECOND");
#if defined(BROKEN_STATE_OUT_OF_RANGE)
constexpr WideChar kModelNetFile[] = NORVIK_WIDE("ModelNetFile");
#endif

template <std::size_t N> StringRef constant(const WideChar (&text)[N]) {
    return {text, static_cast<std::int32_t>(N - 1)};
}

class Leaf final : public EvidenceCollector {
public:
    explicit Leaf(StringRef id) : id_(id) {}
    StringRef getId() override { return id_; }
#if defined(BROKEN_UNTERMINATED_TEXT)
    // One character short: the text goes on with 'Z' where its zero should be.
    StringRef getName() override {
        return {kLeafName, 10};
    }
#elif defined(BROKEN_NEGATIVE_LENGTH)
    StringRef getName() override {
        return {kZeroAndLeafName + 1, -1};
    }
#else
    StringRef getName() override {
        return constant(kLeafName);
    }
#endif
    bool providesEvidence() override {
        return true;
    }
    std::int32_t getStateCount() override {
        return 2;
    }
#if defined(BROKEN_STATE_OUT_OF_RANGE)
    // Outside its two states: below the first without a model, one past the last with one.
    std::int32_t getState() override {
        return hasModel_ ? 2 : -1;
    }
    bool setParameter(const StringRef& name, const StringRef& /*value*/) override {
        const StringRef model = constant(kModelNetFile);
        if (name.chars == nullptr || name.length != model.length ||
            !std::equal(model.chars, model.chars + model.length, name.chars))
            return false;
        hasModel_ = true;
        return true;
    }
#elif defined(BROKEN_LOOPS_STATE)
    std::int32_t getState() override {
        // Volatile, so that the compiler cannot take the loop for one without an end.
        for (volatile bool forever = true; forever;) {
        }
        return 0;
    }
#else
    std::int32_t getState() override {
        return 0;
    }
#endif
    std::int32_t getChildCount() override {
        return 0;
    }
#if defined(BROKEN_THROWING_PARAMETER)
    // An exception that leaves the plug-in, for one parameter only.
    bool setParameter(const StringRef& name, const StringRef& /*value*/) override {
        constexpr WideChar kEventId[] = NORVIK_WIDE("EventId");
        if (name.length == 7 && std::equal(name.chars, name.chars + 7, kEventId))
            throw std::invalid_argument("EventId must be a number");
        return false;
    }
#endif
#if defined(BROKEN_NULL_CHILD)
    EvidenceCollector* getChild(std::int32_t /*index*/) override {
        return nullptr;
    }
#else
    EvidenceCollector* getChild(std::int32_t /*index*/) override {
        return this;
    }
#endif

private:
    StringRef id_;
#if defined(BROKEN_STATE_OUT_OF_RANGE)
    bool hasModel_ = false;
#endif
};

class Composite final : public EvidenceCollector {
public:
    StringRef getId() override { return constant(kRootName); }
    StringRef getName() override { return constant(kRootName); }
    bool providesEvidence() override { return false; }
    std::int32_t getStateCount() override { return 0; }
    std::int32_t getState() override { return 0; }
#if defined(BROKEN_HUGE_CHILD_COUNT)
    // Claims two billion children and has two: a host that believes it asks for a third, and
    // that ends the process.
    std::int32_t getChildCount() override {
        return std::numeric_limits<std::int32_t>::max();
    }
    EvidenceCollector* getChild(std::int32_t index) override {
        if (index < 0 || index > 1)
            std::abort();
        return index == 0 ? &first_ : &second_;
    }
#else
    std::int32_t getChildCount() override {
        return 2;
    }
    EvidenceCollector* getChild(std::int32_t index) override {
        return index == 0 ? &first_ : &second_;
    }
#endif
#if defined(BROKEN_STATE_OUT_OF_RANGE)
    bool setParameter(const StringRef& name, const StringRef& value) override {
        const bool first = first_.setParameter(name, value);
        return second_.setParameter(name, value) || first;
    }
#endif

private:
    Leaf first_{constant(kFirstId)};
    Leaf second_{constant(kSecondId)};
};

#if defined(BROKEN_LEAK)
// Kept, so that no leak checker complains at exit, but never given back: the heap grows with
// every load.
std::vector<std::unique_ptr<char[]>>& kept() {
    static std::vector<std::unique_ptr<char[]>> blocks;
    return blocks;
}
#endif

} // namespace

EvidenceCollector* norvikLoadPlugin() {
#if defined(BROKEN_LEAK)
    kept().push_back(std::make_unique<char[]>(256));
#endif
#if defined(BROKEN_NULL_LOAD)
    return nullptr;
#else
    return new Composite();
#endif
}

#if !defined(BROKEN_MISSING_EXPORT)
void norvikUnloadPlugin(EvidenceCollector* collector) {
#if defined(BROKEN_UNLOAD_NULL)
    // Through the collector before any test for null: unloading null crashes.
    collector->getChildCount();
#endif
    delete collector;
}
#endif

#if defined(BROKEN_EXTRA_EXPORT)
extern "C" NORVIK_PLUGIN_EXPORT int norvikPluginVersion() {
    return 1;
}
#endif
