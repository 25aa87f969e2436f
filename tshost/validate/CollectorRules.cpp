#include "CollectorRules.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"
#include "support/HeapInUse.h"
#include "support/IsolatedCall.h"
#include "support/PluginLibrary.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Tshost::Validate {
namespace {

using Norvik::EvidenceCollector;
using Norvik::StringRef;
using Norvik::WideChar;
using Norvik::WideString;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kProbeValues[] = {0, 1, -1, 2, 1000, kMax, kMin};
// A tree larger than this is not walked further; the children rule names it.
constexpr std::int32_t kMaxChildren = 10000;
constexpr int kWarmUpCycles = 20;
constexpr int kMeasuredCycles = 500;
// Allocator noise stays far below this; the smallest leak, a heap block per cycle, does not.
constexpr std::size_t kAllowedGrowth = 8192;

// The parameters a host gives, and one that no collector takes.
constexpr std::string_view kParameterNames[] = {
    Norvik::Parameters::kModelNetFile.ascii(), Norvik::Parameters::kProductClass.ascii(),
    Norvik::Parameters::kSourceId.ascii(),     Norvik::Parameters::kEventId.ascii(),
    Norvik::Parameters::kEventData.ascii(),    "NoSuchParameter"};
constexpr const char* kParameterValue = "MF-500";

WideString wide(const std::string& text) {
    return WideString(text.begin(), text.end());
}

// A collector as the report names it: its id, when that reads as a sane text.
std::string nameOf(EvidenceCollector& collector) {
    const StringRef id = collector.getId();
    if (id.chars == nullptr || id.length <= 0 || id.length > 200)
        return "a collector";
    return Norvik::Text::toUtf8(
        Norvik::Text::fromWide({id.chars, static_cast<std::size_t>(id.length)}));
}

// What went wrong for one rule; the report shows the first few.
class Problems {
public:
    void add(std::string problem) { list_.push_back(std::move(problem)); }

    RuleResult result(const char* rule, const char* passDetail) const {
        if (list_.empty())
            return {rule, Outcome::Pass, passDetail};
        std::string detail;
        const std::size_t shown = std::min<std::size_t>(list_.size(), 3);
        for (std::size_t i = 0; i < shown; ++i)
            detail += (i == 0 ? "" : "; ") + list_[i];
        if (list_.size() > shown)
            detail += " (and " + std::to_string(list_.size() - shown) + " more)";
        return {rule, Outcome::Fail, detail};
    }

private:
    std::vector<std::string> list_;
};

// Every collector under `root`, root first, each once; null children and the children of a
// collector with an impossible count are left out.
std::vector<EvidenceCollector*> collectTree(EvidenceCollector& root) {
    std::vector<EvidenceCollector*> tree{&root};
    std::set<EvidenceCollector*> seen{&root};
    for (std::size_t next = 0; next < tree.size(); ++next) {
        EvidenceCollector& collector = *tree[next];
        const std::int32_t count = collector.getChildCount();
        for (std::int32_t index = 0; index < count && count <= kMaxChildren; ++index) {
            EvidenceCollector* child = collector.getChild(index);
            if (child != nullptr && seen.insert(child).second)
                tree.push_back(child);
        }
    }
    return tree;
}

constexpr const char* kNoCollector = "norvikLoadPlugin answered no collector";

RuleResult checkLoadUnload(const Support::PluginLibrary& library) {
    Problems problems;
    EvidenceCollector* first = library.load();
    if (first == nullptr)
        return {"load-unload", Outcome::Fail, kNoCollector};
    EvidenceCollector* second = library.load();
    if (second == nullptr)
        problems.add("a second norvikLoadPlugin answered no collector");
    else if (second == first)
        problems.add("two loads answered the same collector");
    if (second != first)
        library.unload(second);
    library.unload(first);
    library.unload(nullptr);
    return problems.result("load-unload",
                           "two loads answer two collectors, each unloads, unloading null does "
                           "nothing");
}

RuleResult checkTexts(const Support::PluginLibrary& library) {
    struct Answered {
        const WideChar* chars;
        WideString copy; ///< with its terminating zero
        std::string what;
    };
    Problems problems;
    std::vector<Answered> answered;
    {
        const Support::Collector root = library.create();
        for (EvidenceCollector* collector : collectTree(*root)) {
            const std::string name = nameOf(*collector);
            const std::pair<const char*, StringRef> texts[] = {
                {"getId", collector->getId()},
                {"getName", collector->getName()},
                {"getDescription", collector->getDescription(0)},
            };
            for (const auto& [operation, text] : texts) {
                const std::string what = name + ": " + operation;
                if (text.chars == nullptr)
                    problems.add(what + " answers a null text");
                else if (text.length < 0)
                    problems.add(what + " answers length " + std::to_string(text.length));
                else if (text.chars[text.length] != 0)
                    problems.add(what +
                                 " answers a text that is not zero-terminated at its length " +
                                 std::to_string(text.length));
                else
                    answered.push_back(
                        {text.chars,
                         WideString(text.chars, static_cast<std::size_t>(text.length) + 1), what});
            }
        }
    }
    // The collector is gone; its texts are the library's and must still read the same.
    for (const Answered& text : answered) {
        if (WideString(text.chars, text.copy.size()) != text.copy)
            problems.add(text.what + "'s text changed after the collector was unloaded");
    }
    return problems.result("texts", "every text is non-null, zero-terminated and outlives its "
                                    "collector");
}

RuleResult checkChildren(const Support::PluginLibrary& library) {
    Problems problems;
    const Support::Collector root = library.create();
    for (EvidenceCollector* collector : collectTree(*root)) {
        const std::string name = nameOf(*collector);
        const std::int32_t count = collector->getChildCount();
        if (count < 0 || count > kMaxChildren) {
            problems.add(name + ": getChildCount answers " + std::to_string(count));
        } else if (count == 0) {
            for (const std::int32_t index : kProbeValues) {
                EvidenceCollector* child = collector->getChild(index);
                if (child != collector)
                    problems.add(name + ": a leaf's getChild(" + std::to_string(index) +
                                 ") answers " + (child == nullptr ? "null" : "another collector"));
            }
        } else {
            std::vector<EvidenceCollector*> children;
            for (std::int32_t index = 0; index < count; ++index) {
                children.push_back(collector->getChild(index));
                if (children.back() == nullptr)
                    problems.add(name + ": getChild(" + std::to_string(index) + ") answers null");
            }
            for (std::int32_t index = 0; index < count; ++index) {
                if (collector->getChild(index) != children[static_cast<std::size_t>(index)])
                    problems.add(name + ": getChild(" + std::to_string(index) +
                                 ") answers another collector the second time");
            }
            if (collector->getChildCount() != count)
                problems.add(name + ": getChildCount changes");
        }
    }
    return problems.result("children", "leaves answer themselves for any index, composites' "
                                       "children are stable");
}

RuleResult checkDescriptions(const Support::PluginLibrary& library) {
    Problems problems;
    const Support::Collector root = library.create();
    for (EvidenceCollector* collector : collectTree(*root)) {
        for (const std::int32_t value : kProbeValues) {
            const StringRef text = collector->getDescription(value);
            const std::string what =
                nameOf(*collector) + ": getDescription(" + std::to_string(value) + ")";
            if (text.chars == nullptr)
                problems.add(what + " answers a null text");
            else if (text.length != 0 || text.chars[0] != 0)
                problems.add(what + " answers a text that is not empty");
        }
    }
    return problems.result("description", "getDescription answers the empty text");
}

// The same characters without a terminating zero, followed by one that is not zero, in a block
// of their own: a collector that reads past `length` reads the wrong text (or, under a memory
// checker, outside the block).
class UnterminatedText {
public:
    explicit UnterminatedText(const WideString& text)
        : chars_(new WideChar[text.size() + 1]), length_(text.size()) {
        text.copy(chars_.get(), text.size());
        chars_[text.size()] = WideChar('Z');
    }
    StringRef ref() const { return {chars_.get(), static_cast<std::int32_t>(length_)}; }

private:
    std::unique_ptr<WideChar[]> chars_;
    std::size_t length_;
};

RuleResult checkParameters(const Support::PluginLibrary& library) {
    Problems problems;
    const Support::Collector root = library.create();
    const WideString value = wide(kParameterValue);
    const StringRef valueRef{value.data(), static_cast<std::int32_t>(value.size())};
    const UnterminatedText unterminatedValue(value);
    for (EvidenceCollector* collector : collectTree(*root)) {
        for (const std::string_view parameter : kParameterNames) {
            const WideString name = wide(std::string(parameter));
            const bool took = collector->setParameter(
                {name.data(), static_cast<std::int32_t>(name.size())}, valueRef);
            const UnterminatedText unterminatedName(name);
            if (collector->setParameter(unterminatedName.ref(), unterminatedValue.ref()) != took)
                problems.add(nameOf(*collector) + ": setParameter(" + std::string(parameter) +
                             ") answers otherwise when the texts are not zero-terminated");
            collector->setParameter({name.data(), static_cast<std::int32_t>(name.size())},
                                    {nullptr, 0});
        }
        collector->setParameter({nullptr, 0}, {nullptr, 0});
        collector->setParameter({nullptr, 0}, valueRef);
    }
    return problems.result("parameters", "setParameter reads texts by their length and copes "
                                         "with null texts of length 0");
}

void loadAndUnloadOnce(const Support::PluginLibrary& library) {
    const Support::Collector root = library.create();
    const WideString name(Norvik::Parameters::kProductClass.wide());
    const WideString value = wide(kParameterValue);
    for (EvidenceCollector* collector : collectTree(*root)) {
        collector->getId();
        collector->getName();
        collector->setParameter({name.data(), static_cast<std::int32_t>(name.size())},
                                {value.data(), static_cast<std::int32_t>(value.size())});
    }
}

RuleResult checkMemory(const Support::PluginLibrary& library) {
    for (int cycle = 0; cycle < kWarmUpCycles; ++cycle)
        loadAndUnloadOnce(library);
    const std::optional<std::size_t> before = Support::heapBytesInUse();
    if (!before)
        return {"memory", Outcome::Skip, "the heap in use cannot be measured here"};
    for (int cycle = 0; cycle < kMeasuredCycles; ++cycle)
        loadAndUnloadOnce(library);
    const std::size_t after = Support::heapBytesInUse().value_or(*before);
    const std::string cycles = std::to_string(kMeasuredCycles) + " load and unload cycles";
    if (after > *before + kAllowedGrowth)
        return {"memory", Outcome::Fail,
                "the heap grew by " + std::to_string(after - *before) + " bytes over " + cycles};
    return {"memory", Outcome::Pass, cycles + " do not grow the heap"};
}

// One rule in a process of its own: a collector that crashes fails the rule it crashed in, and
// the rules after it still run. A plug-in whose collectors throw, or that stops answering
// collectors, fails the rule too.
RuleResult checkIsolated(const char* name, RuleResult (*check)(const Support::PluginLibrary&),
                         const Support::PluginLibrary& library) {
    constexpr const char kLetters[] = "PFS"; // Outcome::Pass, Fail, Skip
    const Support::IsolatedResult ran = Support::runIsolated([&]() -> std::string {
        RuleResult result;
        try {
            result = check(library);
        } catch (const std::exception& error) {
            result = {name, Outcome::Fail, error.what()};
        } catch (...) {
            result = {name, Outcome::Fail, "an exception left the plug-in"};
        }
        return kLetters[static_cast<int>(result.outcome)] + result.detail;
    });
    if (!ran.completed || ran.text.empty())
        return {name, Outcome::Fail, "the check did not finish: " + ran.failure};
    const char* letter = std::strchr(kLetters, ran.text[0]);
    const auto outcome = static_cast<Outcome>(letter != nullptr ? letter - kLetters : 1);
    return {name, outcome, ran.text.substr(1)};
}

} // namespace

std::vector<RuleResult> checkCollectors(const Support::PluginLibrary& library) {
    using Check = RuleResult (*)(const Support::PluginLibrary&);
    const std::pair<const char*, Check> rules[] = {
        {"load-unload", checkLoadUnload}, {"texts", checkTexts},
        {"children", checkChildren},      {"description", checkDescriptions},
        {"parameters", checkParameters},  {"memory", checkMemory},
    };
    std::vector<RuleResult> results;
    bool loaded = true;
    for (const auto& [name, check] : rules) {
        if (!loaded) {
            results.push_back({name, Outcome::Skip, "no collector to check"});
            continue;
        }
        results.push_back(checkIsolated(name, check, library));
        if (results.size() == 1)
            loaded = results[0].outcome != Outcome::Fail || results[0].detail != kNoCollector;
    }
    return results;
}

} // namespace Tshost::Validate
