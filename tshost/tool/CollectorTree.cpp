#include "CollectorTree.h"

#include "collector/EvidenceCollector.h"
#include "common/StringFunctions.h"

Tshost::CollectorTree::CollectorTree(Norvik::EvidenceCollector& root) : root_(root) {}

bool Tshost::CollectorTree::setParameter(std::u16string_view name, std::u16string_view value) {
    // Never a null `chars`, also for empty texts: a string view's data may be null.
    static const char16_t empty = u'\0';
    const Norvik::StringRef nameRef{name.empty() ? &empty : name.data(),
                                    static_cast<std::int32_t>(name.size())};
    const Norvik::StringRef valueRef{value.empty() ? &empty : value.data(),
                                     static_cast<std::int32_t>(value.size())};
    return root_.setParameter(nameRef, valueRef);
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
    if (collector.providesEvidence()) {
        const std::int32_t stateCount = collector.getStateCount();
        questions_.push_back({Norvik::Text::toUtf8(Norvik::Text::toText(collector.getId())),
                              Norvik::Text::toUtf8(Norvik::Text::toText(collector.getName())),
                              stateCount});
        leaves_.push_back(&collector);
    }
    const std::int32_t childCount = collector.getChildCount();
    for (std::int32_t i = 0; i < childCount; ++i) {
        if (Norvik::EvidenceCollector* child = collector.getChild(i))
            visit(*child, seen);
    }
}
