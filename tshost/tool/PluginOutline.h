#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Norvik {
class EvidenceCollector;
}

namespace Tshost {

/// One collector of a plug-in's tree as it presents itself, texts copied out (UTF-8).
struct OutlineNode {
    std::string id;
    std::string name;
    std::string description; ///< what getDescription(0) answers
    std::int32_t childCount = 0;
    std::vector<OutlineNode> children;
    bool repeated = false; ///< met before in the walk: its children are not walked again
};

/// The tree under `root`, walked with getId, getName, getDescription, getChildCount and getChild
/// only. It asks no collector providesEvidence, getStateCount or getState, which is when the
/// leaves read their mapping files, so it needs no model and opens no file. Throws a
/// Support::CollectorTreeError for a tree that cannot be walked.
OutlineNode outlinePlugin(Norvik::EvidenceCollector& root);

} // namespace Tshost
