#pragma once

#include "RuleResult.h"

#include <optional>
#include <string>
#include <vector>

namespace Tshost::Support {
class PluginLibrary;
}

namespace Tshost::Validate {

/// The rules every collector of a plug-in keeps, each checked on collectors of its own made by
/// `library`, in this order:
/// - "load-unload": two loads answer two collectors, both unload, unloading null does nothing;
/// - "texts": every text answered is non-null and zero-terminated at its length, and reads the
///   same after its collector is unloaded;
/// - "children": a leaf's getChild answers the leaf for any index, a composite's children are
///   non-null and the same on every call;
/// - "description": getDescription answers the empty text for any value;
/// - "parameters": setParameter takes a text without terminating zero as it takes the same
///   characters with one, and copes with null texts of length 0;
/// - "evidence": every leaf, asked providesEvidence, getStateCount and getState as a host asks,
///   answers a count of at least 1 and a state within 0 and the count less 1: with no model,
///   then with `model` as ModelNetFile when there is one;
/// - "memory": repeated load and unload cycles do not grow the heap.
/// Each rule runs in a process of its own where the platform allows (see runIsolated): a
/// collector that crashes fails that rule only. When the first load answers no collector, the
/// later rules are skipped.
std::vector<RuleResult> checkCollectors(const Support::PluginLibrary& library,
                                        const std::optional<std::u16string>& model);

/// The names of those rules, in that order.
const std::vector<const char*>& collectorRuleNames();

} // namespace Tshost::Validate
