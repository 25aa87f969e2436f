#include "CollectorTree.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "support/StdoutRedirect.h"

#include <cstdio>
#include <optional>

Tshost::CollectorTree::CollectorTree(Norvik::EvidenceCollector& root) : root_(root) {}

bool Tshost::CollectorTree::setParameter(std::u16string_view name, std::u16string_view value) {
    // Copies in the boundary's character type; a string's characters are never null, also for
    // empty texts.
    const Norvik::WideString wideName = Norvik::Text::toWide(name);
    const Norvik::WideString wideValue = Norvik::Text::toWide(value);
    return root_.setParameter(Norvik::Text::toStringRef(wideName),
                              Norvik::Text::toStringRef(wideValue));
}

const std::vector<Tshost::Question>& Tshost::CollectorTree::load() {
    if (loaded_)
        return questions_;
    loaded_ = true;
    std::unordered_set<const Norvik::EvidenceCollector*> seen;
    visit(root_, seen);
    return questions_;
}

void Tshost::CollectorTree::states(std::vector<std::int32_t>& out) const {
    out.clear();
    for (Norvik::EvidenceCollector* leaf : leaves_)
        out.push_back(leaf->getState());
}

// A leaf answers itself from getChild, so only getChildCount says whether to go down; the set of
// collectors seen keeps a plug-in whose tree is not a tree from sending the walk round forever.
void Tshost::CollectorTree::visit(Norvik::EvidenceCollector& collector,
                                  std::unordered_set<const Norvik::EvidenceCollector*>& seen) {
    if (!seen.insert(&collector).second)
        return;
    std::optional<Support::StdoutRedirect> capture;
    if (captureLoadOutput_)
        capture.emplace();
    const bool providesEvidence = collector.providesEvidence();
    const std::string output = capture ? capture->stop() : std::string();
    if (!providesEvidence && !output.empty())
        std::fwrite(output.data(), 1, output.size(), stdout); // no leaf to hold it
    if (providesEvidence) {
        const std::int32_t stateCount = collector.getStateCount();
        questions_.push_back({Norvik::Text::toUtf8(Norvik::Text::toText(collector.getId())),
                              Norvik::Text::toUtf8(Norvik::Text::toText(collector.getName())),
                              stateCount, output});
        leaves_.push_back(&collector);
    }
    const std::int32_t childCount = collector.getChildCount();
    for (std::int32_t i = 0; i < childCount; ++i) {
        if (Norvik::EvidenceCollector* child = collector.getChild(i))
            visit(*child, seen);
    }
}
