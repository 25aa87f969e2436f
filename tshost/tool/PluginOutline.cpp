#include "PluginOutline.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"

#include <unordered_set>

namespace {

std::string textOf(const Norvik::StringRef& text) {
    return Norvik::Text::toUtf8(Norvik::Text::toText(text));
}

// A leaf answers itself from getChild, and a plug-in's tree need not be a tree: a collector met
// before is listed, not walked again.
Tshost::OutlineNode visit(Norvik::EvidenceCollector& collector,
                          std::unordered_set<const Norvik::EvidenceCollector*>& seen) {
    Tshost::OutlineNode node;
    node.id = textOf(collector.getId());
    node.name = textOf(collector.getName());
    node.description = textOf(collector.getDescription(0));
    node.childCount = collector.getChildCount();
    if (!seen.insert(&collector).second) {
        node.repeated = true;
        return node;
    }
    for (std::int32_t i = 0; i < node.childCount; ++i) {
        Norvik::EvidenceCollector* child = collector.getChild(i);
        if (child != nullptr && child != &collector)
            node.children.push_back(visit(*child, seen));
    }
    return node;
}

} // namespace

Tshost::OutlineNode Tshost::outlinePlugin(Norvik::EvidenceCollector& root) {
    std::unordered_set<const Norvik::EvidenceCollector*> seen;
    return visit(root, seen);
}
