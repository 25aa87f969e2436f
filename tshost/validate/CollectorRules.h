#pragma once

#include "RuleResult.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tshost::Support {
class PluginLibrary;
}

namespace Tshost::Validate {

/// What the evidence rule asks with besides no parameters at all.
struct EvidenceInput {
    /// The model file that it hands the root as ModelNetFile.
    std::optional<std::u16string> model;
    /// A cases file (UTF-8 name) whose every row it hands the root, after the model, as a batch
    /// reads the file.
    std::optional<std::string> casesFile;
};

/// One rule of the contract that every collector keeps, checked on collectors of its own that
/// `library` makes.
struct CollectorRule {
    const char* name;
    RuleResult (*check)(const Support::PluginLibrary& library, const EvidenceInput& input);
};

/// The rules, in the order they run:
/// - "load-unload": two loads answer two collectors, both unload, unloading null does nothing;
/// - "texts": every text answered is non-null and zero-terminated at its length, and reads the
///   same after its collector is unloaded;
/// - "children": a leaf's getChild answers the leaf for any index, a composite's children are
///   non-null and the same on every call;
/// - "description": getDescription answers the empty text for any value;
/// - "parameters": setParameter takes a text without terminating zero as it takes the same
///   characters with one, and copes with null texts of length 0;
/// - "evidence": asked for evidence as a host asks, with no model, with the input's model and
///   with each row of its cases file, every leaf answers a state within 0 and
///   getStateCount() - 1;
/// - "memory": repeated load and unload cycles do not grow the heap.
const std::vector<CollectorRule>& collectorRules();

/// Checks `rule` in this process; an exception that leaves the plug-in fails it.
RuleResult checkRule(const CollectorRule& rule, const Support::PluginLibrary& library,
                     const EvidenceInput& input);

/// Every rule's result, each rule checked by `run` (which runs it in a process of its own, so
/// that a collector that crashes or hangs fails that rule only). When the first load answers no
/// collector, the later rules are skipped.
std::vector<RuleResult> checkCollectors(const std::function<RuleResult(const CollectorRule&)>& run);

} // namespace Tshost::Validate
