/*
 * Turns a plug-in's tree of collectors into a flat list of questions and reads their states.
 * Parameters go in through the root; load walks the tree with a Loader, which fills two parallel
 * vectors, one of questions and one of leaf pointers, and states then asks those leaves again for
 * every case. The pointers are not owned, so the plug-in has to stay loaded as long as states is
 * called.
 */
#include "CollectorTree.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "support/CollectorWalk.h"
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

// A visitor that asks each collector providesEvidence, which is when a leaf reads its mapping
// file, and each leaf getStateCount.
class Tshost::CollectorTree::Loader final : public Support::CollectorVisitor {
public:
    explicit Loader(CollectorTree& tree) : tree_(tree) {}

    void enter(Norvik::EvidenceCollector& collector, std::int32_t /*childCount*/) override {
        // The capture starts before providesEvidence and stops right after it, so what the later
        // calls to getStateCount, getId and getName print is not held back.
        std::optional<Support::StdoutRedirect> capture;
        if (tree_.captureLoadOutput_)
            capture.emplace();
        const bool providesEvidence = collector.providesEvidence();
        const std::string output = capture ? capture->stop() : std::string();
        if (!providesEvidence) {
            if (!output.empty())
                std::fwrite(output.data(), 1, output.size(), stdout); // no leaf to hold it
            return;
        }
        const std::int32_t stateCount = collector.getStateCount();
        // Question and pointer are added together, which keeps one index valid for both vectors;
        // the order of states depends on it.
        tree_.questions_.push_back({Norvik::Text::toUtf8(Norvik::Text::toText(collector.getId())),
                                    Norvik::Text::toUtf8(Norvik::Text::toText(collector.getName())),
                                    stateCount, output});
        tree_.leaves_.push_back(&collector);
    }

private:
    CollectorTree& tree_;
};

const std::vector<Tshost::Question>& Tshost::CollectorTree::load() {
    if (loaded_)
        return questions_;
    // Set before the walk, so that even a walk that threw is not started a second time.
    loaded_ = true;
    Loader loader(*this);
    Support::walkCollectorTree(root_, loader);
    return questions_;
}

void Tshost::CollectorTree::states(std::vector<std::int32_t>& out) const {
    out.clear();
    for (Norvik::EvidenceCollector* leaf : leaves_)
        out.push_back(leaf->getState());
}
