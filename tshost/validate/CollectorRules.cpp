/*
 * Checks a plug-in's collectors against seven rules, each on collectors that it loads for itself.
 * checkCollectors goes through the rule table in order and hands each rule to its caller's `run`;
 * checkRule runs one rule here and turns an exception into a failed result. Most checks load a
 * root, list the tree below it with walkTree, call every collector found and gather what is wrong
 * in a Problems, which becomes the RuleResult. The text in currentCall is shared by all of them:
 * it has to be set before a call into the plug-in, since checkRule can only blame the call named
 * there.
 */
#include "CollectorRules.h"

#include "DemangledName.h"
#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"
#include "support/CasesHeader.h"
#include "support/CollectorWalk.h"
#include "support/CountText.h"
#include "support/CsvReader.h"
#include "support/HeapInUse.h"
#include "support/IsolatedCall.h"
#include "support/PluginLibrary.h"
#include "support/SystemFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Tshost::Validate {
namespace {

using Norvik::EvidenceCollector;
using Norvik::StringRef;
using Norvik::WideChar;
using Norvik::WideString;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// Serves both as child indexes and as getDescription arguments: ordinary values, a negative one
// and both ends of the 32-bit range, where a collector that does arithmetic on the value would
// overflow.
constexpr std::int32_t kProbeValues[] = {0, 1, -1, 2, 1000, kMax, kMin};
// Cycles run before the first heap reading, so that what is allocated once and then kept, such as
// caches and buffers, is not taken for a leak.
constexpr int kWarmUpCycles = 20;
// Together with kAllowedGrowth this sets how small a leak is noticed: 8192 bytes over 500 cycles
// is about 16 bytes a cycle, so 32 bytes lost in each cycle add up to 16000 and fail the rule.
constexpr int kMeasuredCycles = 500;
// Allocator noise stays far below this; the smallest leak, a heap block per cycle, does not.
constexpr std::size_t kAllowedGrowth = 8192;

// The parameters a host gives, and one that no collector takes.
constexpr std::string_view kParameterNames[] = {
    Norvik::Parameters::kModelNetFile.ascii(), Norvik::Parameters::kProductClass.ascii(),
    Norvik::Parameters::kSourceId.ascii(),     Norvik::Parameters::kEventId.ascii(),
    Norvik::Parameters::kEventData.ascii(),    "NoSuchParameter"};
// Given for every parameter name, whether or not it suits that parameter: the parameters rule
// compares answers and does not judge them.
constexpr const char* kParameterValue = "MF-500";

// Widens char by char, which is right for ASCII only. Its callers pass the constants above; text
// from the user goes through Norvik::Text::toWide in setParameter instead.
WideString wide(const std::string& text) {
    return WideString(text.begin(), text.end());
}

// The call into the plug-in in progress, with its arguments, so that an exception that leaves
// the plug-in is reported with the call it left: "PAPER_SIZE: setParameter("ProductClass",
// "MF-500")". Each rule runs in one thread, in a process of its own.
std::string currentCall;

// The text stays in place after the call returns, until the next one replaces it, so each new call
// into the plug-in needs its own text first.
void calling(std::string call) {
    currentCall = std::move(call);
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A collector as the report names it.
std::string nameOf(EvidenceCollector& collector) {
    // Asking for the name is itself a call into the plug-in and overwrites currentCall. A caller
    // has to fetch the name first and announce its own call afterwards, or an exception would be
    // reported as leaving getId().
    calling("getId() of a collector");
    return Support::readableId(collector).value_or("a collector");
}

// What went wrong for one rule; the report shows the first few and counts the others, which
// are not kept: a cases file may give one for each of many rows.
class Problems {
public:
    // Only the first kShown texts are stored, so memory stays bounded however many rows fail: of
    // five problems, three are kept and more_ ends at 2.
    void add(std::string problem) {
        if (list_.size() < kShown)
            list_.push_back(std::move(problem));
        else
            ++more_;
    }

    // Passes only when nothing was added. Five problems a to e give "a; b; c (and 2 more)";
    // `passDetail` is then unused.
    RuleResult result(const char* rule, const std::string& passDetail) const {
        if (list_.empty())
            return {rule, Outcome::Pass, passDetail};
        std::string detail;
        for (std::size_t i = 0; i < list_.size(); ++i)
            detail += (i == 0 ? "" : "; ") + list_[i];
        if (more_ > 0)
            detail += " (and " + std::to_string(more_) + " more)";
        return {rule, Outcome::Fail, detail};
    }

private:
    static constexpr std::size_t kShown = 3;
    std::vector<std::string> list_;
    std::size_t more_ = 0;
};

// Every collector under `root` that the walk enters, root first, each once, and why the walk
// stopped early when it did: the rules check what can be reached, and the children rule names
// the collector whose count stopped it.
struct Tree {
    // Borrowed pointers: they belong to the tree under the root, so they may be used only while
    // the Support::Collector holding that root is alive.
    std::vector<EvidenceCollector*> collectors;
    // Empty when the walk went through to its end.
    std::string refused;
};

class TreeCollector final : public Support::CollectorVisitor {
public:
    // Writes straight into the caller's vector, so the collectors entered before a walk breaks off
    // are still there after the exception.
    explicit TreeCollector(std::vector<EvidenceCollector*>& collectors) : collectors_(collectors) {}
    void enter(EvidenceCollector& collector, std::int32_t /*childCount*/) override {
        collectors_.push_back(&collector);
        // The walk asks it for its children next.
        calling(nameOf(collector) + ": getChildCount() or getChild(), walking the collector tree");
    }

private:
    std::vector<EvidenceCollector*>& collectors_;
};

// Only a CollectorTreeError, the walk's own refusal, is caught here. An exception thrown by the
// plug-in during the walk passes on to checkRule and fails the rule with the call in progress.
Tree walkTree(EvidenceCollector& root) {
    Tree tree;
    TreeCollector collector(tree.collectors);
    try {
        Support::walkCollectorTree(root, collector);
    } catch (const Support::CollectorTreeError& error) {
        tree.refused = error.what();
    }
    return tree;
}

// For the rules that work on whatever was reached. They leave out the refusal, so that one broken
// child count is reported once, by the children rule, and not by each rule.
std::vector<EvidenceCollector*> collectTree(EvidenceCollector& root) {
    return walkTree(root).collectors;
}

// More than a message: checkCollectors compares the first result's detail with this text to decide
// whether the later rules can run, so both places must go on using the same constant.
constexpr const char* kNoCollector = "norvikLoadPlugin answered no collector";

// Works with load and unload directly, not through create(), because it needs two collectors alive
// at the same time and has to see a null answer itself.
RuleResult checkLoadUnload(const Support::PluginLibrary& library) {
    Problems problems;
    calling("norvikLoadPlugin()");
    EvidenceCollector* first = library.load();
    // With no first collector there is nothing to compare or unload, and the exact detail returned
    // here is what makes the later rules be skipped.
    if (first == nullptr)
        return {"load-unload", Outcome::Fail, kNoCollector};
    calling("norvikLoadPlugin(), the second time");
    EvidenceCollector* second = library.load();
    if (second == nullptr)
        problems.add("a second norvikLoadPlugin answered no collector");
    else if (second == first)
        problems.add("two loads answered the same collector");
    calling("norvikUnloadPlugin(the second collector)");
    // When both loads gave the same pointer it is unloaded once only, below; a second unload of it
    // would be an error of this check and not of the plug-in.
    if (second != first)
        library.unload(second);
    calling("norvikUnloadPlugin(the first collector)");
    library.unload(first);
    calling("norvikUnloadPlugin(null)");
    library.unload(nullptr);
    return problems.result("load-unload",
                           "two loads answer two collectors, each unloads, unloading null does "
                           "nothing");
}

// Works in two phases: while the collectors live, each well-formed text is copied along with its
// address; once the root is unloaded, the same addresses are read again and compared with the
// copies.
RuleResult checkTexts(const Support::PluginLibrary& library) {
    struct Answered {
        // The plug-in's own address, kept on purpose beyond the collector's life; `copy` is what
        // it held before the unload.
        const WideChar* chars;
        WideString copy; ///< with its terminating zero
        std::string what;
    };
    Problems problems;
    // Declared outside the block below, whose end unloads the root, so that the answers are still
    // at hand afterwards.
    std::vector<Answered> answered;
    {
        calling("norvikLoadPlugin()");
        const Support::Collector root = library.create();
        for (EvidenceCollector* collector : collectTree(*root)) {
            const std::string name = nameOf(*collector);
            calling(name + ": getName()");
            const StringRef nameText = collector->getName();
            calling(name + ": getDescription(0)");
            const StringRef description = collector->getDescription(0);
            calling(name + ": getId()");
            const StringRef id = collector->getId();
            const std::pair<const char*, StringRef> texts[] = {
                {"getId", id},
                {"getName", nameText},
                {"getDescription", description},
            };
            for (const auto& [operation, text] : texts) {
                const std::string what = name + ": " + operation;
                // The order of these tests matters: the null and negative cases must be ruled out
                // before the character at text.length is read. Only a text that passes all three
                // is remembered for the second phase.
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
        // Compares by the stored size, not up to the first zero, so the terminator is included:
        // for a text of length 6, seven characters must be unchanged.
        if (WideString(text.chars, text.copy.size()) != text.copy)
            problems.add(text.what + "'s text changed after the collector was unloaded");
    }
    return problems.result("texts", "every text is non-null, zero-terminated and outlives its "
                                    "collector");
}

RuleResult checkChildren(const Support::PluginLibrary& library) {
    Problems problems;
    calling("norvikLoadPlugin()");
    const Support::Collector root = library.create();
    const Tree tree = walkTree(*root);
    // A walk that stopped early fails the rule, yet the collectors reached before that are still
    // checked below.
    if (!tree.refused.empty())
        problems.add(tree.refused);
    for (EvidenceCollector* collector : tree.collectors) {
        const std::string name = nameOf(*collector);
        calling(name + ": getChildCount()");
        const std::int32_t count = collector->getChildCount();
        // A count of 0 is what makes a collector a leaf here, and a leaf must answer itself for
        // every probe value, index 0 included.
        if (count == 0) {
            for (const std::int32_t index : kProbeValues) {
                calling(name + ": getChild(" + std::to_string(index) + ")");
                EvidenceCollector* child = collector->getChild(index);
                if (child != collector)
                    problems.add(name + ": a leaf's getChild(" + std::to_string(index) +
                                 ") answers " + (child == nullptr ? "null" : "another collector"));
            }
        } else {
            std::vector<EvidenceCollector*> children;
            for (std::int32_t index = 0; index < count; ++index) {
                calling(name + ": getChild(" + std::to_string(index) + ")");
                children.push_back(collector->getChild(index));
                // A null is reported but stays in the vector, so that positions still match
                // indexes in the second pass.
                if (children.back() == nullptr)
                    problems.add(name + ": getChild(" + std::to_string(index) + ") answers null");
            }
            // Compares addresses, so a composite that builds a new collector for each call is
            // found out even if the new one behaves the same.
            for (std::int32_t index = 0; index < count; ++index) {
                calling(name + ": getChild(" + std::to_string(index) + "), the second time");
                if (collector->getChild(index) != children[static_cast<std::size_t>(index)])
                    problems.add(name + ": getChild(" + std::to_string(index) +
                                 ") answers another collector the second time");
            }
            // Asked again only after all the getChild calls, so that a count which those calls
            // alter shows up too.
            calling(name + ": getChildCount(), the second time");
            if (collector->getChildCount() != count)
                problems.add(name + ": getChildCount changes");
        }
    }
    return problems.result("children", "leaves answer themselves for any index, composites' "
                                       "children are stable");
}

RuleResult checkDescriptions(const Support::PluginLibrary& library) {
    Problems problems;
    calling("norvikLoadPlugin()");
    const Support::Collector root = library.create();
    for (EvidenceCollector* collector : collectTree(*root)) {
        const std::string name = nameOf(*collector);
        for (const std::int32_t value : kProbeValues) {
            const std::string what = name + ": getDescription(" + std::to_string(value) + ")";
            // One text serves both as the call in progress and as the start of the problem, so the
            // two reports read alike.
            calling(what);
            const StringRef text = collector->getDescription(value);
            // Null is tested first because the next test reads chars[0]. An empty text needs both
            // a length of 0 and a zero as its first character.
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
    // For "MF-500" the block holds seven characters, with 'Z' at index 6 where a zero would be
    // expected, while ref() gives length 6.
    explicit UnterminatedText(const WideString& text)
        : chars_(new WideChar[text.size() + 1]), length_(text.size()) {
        text.copy(chars_.get(), text.size());
        chars_[text.size()] = WideChar('Z');
    }
    // Points into this object's block, so the object has to outlive the call that takes the
    // reference.
    StringRef ref() const { return {chars_.get(), static_cast<std::int32_t>(length_)}; }

private:
    std::unique_ptr<WideChar[]> chars_;
    std::size_t length_;
};

// Each collector gets 20 calls: three for each of the six parameter names, then two with a null
// name. Only the unterminated variant is compared; the null variants pass by returning without a
// crash or an exception.
RuleResult checkParameters(const Support::PluginLibrary& library) {
    Problems problems;
    calling("norvikLoadPlugin()");
    const Support::Collector root = library.create();
    const WideString value = wide(kParameterValue);
    // Refers to the characters of `value`, which must therefore stay unchanged until the last
    // call.
    const StringRef valueRef{value.data(), static_cast<std::int32_t>(value.size())};
    const UnterminatedText unterminatedValue(value);
    for (EvidenceCollector* collector : collectTree(*root)) {
        const std::string call = nameOf(*collector) + ": setParameter(";
        for (const std::string_view parameter : kParameterNames) {
            const WideString name = wide(std::string(parameter));
            const std::string arguments = quoted(parameter) + ", " + quoted(kParameterValue);
            calling(call + arguments + ")");
            // The answer to the ordinary call is the yardstick. Either answer is fine, since a
            // collector may not know the parameter, but the unterminated texts must get the same
            // one.
            const bool took = collector->setParameter(
                {name.data(), static_cast<std::int32_t>(name.size())}, valueRef);
            const UnterminatedText unterminatedName(name);
            calling(call + arguments + ", neither zero-terminated)");
            if (collector->setParameter(unterminatedName.ref(), unterminatedValue.ref()) != took)
                problems.add(call + std::string(parameter) +
                             ") answers otherwise when the texts are not zero-terminated");
            calling(call + quoted(parameter) + ", null of length 0)");
            // The answer is ignored: whether a null value counts as taken is left to the
            // collector.
            collector->setParameter({name.data(), static_cast<std::int32_t>(name.size())},
                                    {nullptr, 0});
        }
        calling(call + "null of length 0, null of length 0)");
        collector->setParameter({nullptr, 0}, {nullptr, 0});
        calling(call + "null of length 0, " + quoted(kParameterValue) + ")");
        collector->setParameter({nullptr, 0}, valueRef);
    }
    return problems.result("parameters", "setParameter reads texts by their length and copes "
                                         "with null texts of length 0");
}

// Asks each of `collectors` for evidence as a host does once its parameters are given:
// providesEvidence, then for a leaf getStateCount and getState, whose answer must be one of the
// count's states. `given` says with what: "with no model", "at cases.csv:7 ProductClass=MF-500".
void askLeaves(const std::vector<EvidenceCollector*>& collectors, const std::string& given,
               Problems& problems) {
    for (EvidenceCollector* collector : collectors) {
        const std::string id = nameOf(*collector);
        calling(id + ": providesEvidence(), " + given);
        Support::enterCall("providesEvidence");
        // A collector that provides no evidence is no problem and is asked nothing more.
        if (!collector->providesEvidence())
            continue;
        const std::string name = id + " " + given;
        calling(id + ": getStateCount(), " + given);
        Support::enterCall("getStateCount");
        const std::int32_t count = collector->getStateCount();
        // With a count below 1 no state could be in range, so the count is reported and getState
        // is not asked.
        if (count < 1) {
            problems.add(name + ": getStateCount answers " + std::to_string(count));
            continue;
        }
        calling(id + ": getState(), " + given);
        Support::enterCall("getState");
        const std::int32_t state = collector->getState();
        // States count from 0: with a count of 3, the answers 0, 1 and 2 pass, while 3 is reported
        // as "outside 0 to 2".
        if (state < 0 || state >= count)
            problems.add(name + ": getState answers " + std::to_string(state) + ", outside 0 to " +
                         std::to_string(count - 1));
    }
}

// The wide copies are named variables because the references passed below only point at them. What
// the root answers is ignored, as an unknown parameter is no fault in this rule.
void setParameter(EvidenceCollector& root, std::u16string_view name, std::u16string_view value) {
    const WideString wideName = Norvik::Text::toWide(name);
    const WideString wideValue = Norvik::Text::toWide(value);
    calling(nameOf(root) + ": setParameter(\"" + Norvik::Text::toUtf8(name) + "\", \"" +
            Norvik::Text::toUtf8(value) + "\")");
    Support::enterCall("setParameter");
    root.setParameter({wideName.data(), static_cast<std::int32_t>(wideName.size())},
                      {wideValue.data(), static_cast<std::int32_t>(wideValue.size())});
}

// Asks every collector under a new root for evidence, with `model` as ModelNetFile when given.
void askForEvidence(const Support::PluginLibrary& library,
                    const std::optional<std::u16string>& model, Problems& problems) {
    calling("norvikLoadPlugin()");
    // A new root for each round, so that the round with a model does not start from collectors
    // already asked without one.
    const Support::Collector root = library.create();
    if (model)
        setParameter(*root, Norvik::Parameters::kModelNetFile.utf16(), *model);
    askLeaves(collectTree(*root),
              model ? "with the model '" + Norvik::Text::toUtf8(*model) + "'" : "with no model",
              problems);
}

// unique_ptr calls its deleter only for a non-null pointer, so a file that could not be opened
// never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Asks every collector under one new root for evidence after each row of `casesFile`, given
// after `model`, as a batch gives them; each row is a stage of its own, so that the time limit
// counts for each row. Answers the number of rows.
std::size_t askForEachCase(const Support::PluginLibrary& library,
                           const std::optional<std::u16string>& model, const std::string& casesFile,
                           Problems& problems) {
    const std::unique_ptr<std::FILE, FileCloser> file(Support::openFile(casesFile, "rb"));
    if (!file)
        throw std::runtime_error("cannot read cases file '" + casesFile +
                                 "': " + std::strerror(errno));
    // Reads through the raw pointer, so `file` has to be declared before it and thus be closed
    // after it is gone.
    Support::CsvReader reader(file.get(), casesFile);
    const Support::CasesHeader header(reader, casesFile);
    // The columns by which rowName tells a row apart. All of them are listed, 0, 1 and 2 for a
    // file of three columns, as no column is known to identify a row alone.
    std::vector<std::size_t> key(header.fields().size());
    for (std::size_t column = 0; column < key.size(); ++column)
        key[column] = column;

    calling("norvikLoadPlugin()");
    const Support::Collector root = library.create();
    if (model)
        setParameter(*root, Norvik::Parameters::kModelNetFile.utf16(), *model);
    // Gathered once, before the first row: the same collectors are asked after every row, so
    // parameters set by one row meet the state that earlier rows left behind.
    const std::vector<EvidenceCollector*> collectors = collectTree(*root);
    std::vector<std::string> fields;
    std::vector<Support::CasesHeader::Parameter> parameters;
    std::size_t rows = 0;
    // `fields` and `parameters` are filled anew for each row and hold only the current one, so the
    // row's name is made before the next round.
    while (header.nextRow(reader, fields, parameters)) {
        const std::string row =
            Support::rowName(casesFile, reader.recordLine(), header.fields(), fields, key);
        Support::enterStage(row);
        for (const Support::CasesHeader::Parameter& parameter : parameters)
            setParameter(*root, header.names()[parameter.column], parameter.value);
        askLeaves(collectors, "at " + row, problems);
        ++rows;
    }
    return rows;
}

// Goes from the least input to the most: no model, then the model, then the cases. All rounds
// share one Problems, so the few problems shown come from the earliest rounds.
RuleResult checkEvidence(const Support::PluginLibrary& library, const EvidenceInput& input) {
    Problems problems;
    askForEvidence(library, std::nullopt, problems);
    if (input.model)
        askForEvidence(library, input.model, problems);
    std::string asked = input.model ? "with no model and with the one given"
                                    : "with no model (--model FILE asks with one too)";
    if (input.casesFile) {
        const std::size_t rows = askForEachCase(library, input.model, *input.casesFile, problems);
        // Replaces the text above instead of adding to it, so the hint about --model does not
        // appear once a cases file was given.
        asked = std::string(input.model ? "with no model, with the one given" : "with no model") +
                (rows == 1 ? " and after the " : " and after each of the ") +
                Support::countOf(rows, "row", "rows") + " of " + *input.casesFile;
    }
    return problems.result("evidence", "every leaf's state is one of its count's, " + asked);
}

// The memory rule's cycle. What it allocates to name its calls it frees again in the cycle.
void loadAndUnloadOnce(const Support::PluginLibrary& library) {
    calling("norvikLoadPlugin(), in a load and unload cycle");
    // Unloaded when this function returns, after its other locals are gone; the last line names
    // that unload in advance, because nothing can be announced between the return and the
    // destructor.
    const Support::Collector root = library.create();
    const WideString name(Norvik::Parameters::kProductClass.wide());
    const WideString value = wide(kParameterValue);
    for (EvidenceCollector* collector : collectTree(*root)) {
        // One text covers the three calls, so an exception from any of them is reported with all
        // three names.
        calling("getId(), getName() or setParameter(\"ProductClass\", " + quoted(kParameterValue) +
                "), in a load and unload cycle");
        // The answers are thrown away: the calls are made only for what they may allocate and fail
        // to free.
        collector->getId();
        collector->getName();
        collector->setParameter({name.data(), static_cast<std::int32_t>(name.size())},
                                {value.data(), static_cast<std::int32_t>(value.size())});
    }
    calling("norvikUnloadPlugin(collector), in a load and unload cycle");
}

RuleResult checkMemory(const Support::PluginLibrary& library) {
    for (int cycle = 0; cycle < kWarmUpCycles; ++cycle)
        loadAndUnloadOnce(library);
    // Read after the warm-up, so this is the level that the measured cycles must hold.
    const std::optional<std::size_t> before = Support::heapBytesInUse();
    if (!before)
        return {"memory", Outcome::Skip, "the heap in use cannot be measured here"};
    for (int cycle = 0; cycle < kMeasuredCycles; ++cycle)
        loadAndUnloadOnce(library);
    const std::size_t after = Support::heapBytesInUse().value_or(*before);
    const std::string cycles = std::to_string(kMeasuredCycles) + " load and unload cycles";
    // Adds the allowance to `before` instead of subtracting: the sizes are unsigned, and a heap
    // that shrank would wrap round to a huge growth. Growth of exactly 8192 bytes still passes.
    if (after > *before + kAllowedGrowth)
        return {"memory", Outcome::Fail,
                "the heap grew by " + std::to_string(after - *before) + " bytes over " + cycles};
    return {"memory", Outcome::Pass, cycles + " do not grow the heap"};
}

// "PAPER_SIZE: setParameter("PaperSize", "MF-500") threw std::runtime_error: ...".
std::string thrown(const std::string& exception) {
    // Empty until a rule first announces a call, in which case there is no call to name.
    if (currentCall.empty())
        return "threw " + exception;
    return currentCall + " threw " + exception;
}

// The rules that need no model, in the rules' table, which passes one to every rule.
template <RuleResult (*Check)(const Support::PluginLibrary&)>
RuleResult withoutModel(const Support::PluginLibrary& library, const EvidenceInput& /*input*/) {
    // Taking the check as a template argument yields a plain function for each rule, which fits
    // the function pointer in CollectorRule; a capturing lambda would not.
    return Check(library);
}

} // namespace

const std::vector<CollectorRule>& collectorRules() {
    // "load-unload" must stay first, since checkCollectors reads the first result to learn whether
    // there is a collector at all. Each name here also stands in the results of its check
    // function, and the two must match for a rule to be reported under one name.
    static const std::vector<CollectorRule> rules = {
        {"load-unload", withoutModel<checkLoadUnload>},
        {"texts", withoutModel<checkTexts>},
        {"children", withoutModel<checkChildren>},
        {"description", withoutModel<checkDescriptions>},
        {"parameters", withoutModel<checkParameters>},
        {"evidence", checkEvidence},
        {"memory", withoutModel<checkMemory>},
    };
    return rules;
}

RuleResult checkRule(const CollectorRule& rule, const Support::PluginLibrary& library,
                     const EvidenceInput& input) {
    // Without this, an exception before the rule's first call would be blamed on the last call of
    // a rule checked earlier in the same process.
    currentCall.clear();
    try {
        return rule.check(library, input);
    } catch (const std::exception& error) {
        // typeid on the reference gives the exception's actual class, not std::exception, so the
        // report names what was really thrown.
        return {rule.name, Outcome::Fail, thrown(typeName(typeid(error)) + ": " + error.what())};
    } catch (...) {
        return {rule.name, Outcome::Fail, thrown("an exception that is no std::exception")};
    }
}

std::vector<RuleResult>
checkCollectors(const std::function<RuleResult(const CollectorRule&)>& run) {
    // Gets one result for each rule in table order, skipped rules included.
    std::vector<RuleResult> results;
    bool loaded = true;
    for (const CollectorRule& rule : collectorRules()) {
        if (!loaded) {
            results.push_back({rule.name, Outcome::Skip, "no collector to check"});
            continue;
        }
        results.push_back(run(rule));
        // Only the first result can clear `loaded`, and only with the kNoCollector detail: then
        // the other six rules are skipped. Any other load-unload failure, such as two loads that
        // answer the same collector, still lets them run.
        if (results.size() == 1)
            loaded = results[0].outcome != Outcome::Fail || results[0].detail != kNoCollector;
    }
    return results;
}

} // namespace Tshost::Validate
