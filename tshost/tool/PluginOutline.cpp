#include "PluginOutline.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "support/CollectorWalk.h"

#include <vector>

namespace {

std::string textOf(const Norvik::StringRef& text) {
    return Norvik::Text::toUtf8(Norvik::Text::toText(text));
}

Tshost::OutlineNode describe(Norvik::EvidenceCollector& collector) {
    Tshost::OutlineNode node;
    node.id = textOf(collector.getId());
    node.name = textOf(collector.getName());
    node.description = textOf(collector.getDescription(0));
    return node;
}

// Builds the nodes as the walk enters and leaves them: the open ones on a stack, each added to
// its parent when it is left.
class OutlineBuilder final : public Tshost::Support::CollectorVisitor {
public:
    void enter(Norvik::EvidenceCollector& collector, std::int32_t childCount) override {
        open_.push_back(describe(collector));
        open_.back().childCount = childCount;
    }

    void leave(Norvik::EvidenceCollector& /*collector*/) override {
        Tshost::OutlineNode node = std::move(open_.back());
        open_.pop_back();
        if (open_.empty())
            root_ = std::move(node);
        else
            open_.back().children.push_back(std::move(node));
    }

    // A collector met before is listed, not walked again; one that answers itself as its own
    // child is not listed at all.
    void metAgain(Norvik::EvidenceCollector& collector,
                  Norvik::EvidenceCollector& parent) override {
        if (&collector == &parent)
            return;
        Tshost::OutlineNode node = describe(collector);
        node.childCount = collector.getChildCount();
        node.repeated = true;
        open_.back().children.push_back(std::move(node));
    }

    Tshost::OutlineNode take() { return std::move(root_); }

private:
    std::vector<Tshost::OutlineNode> open_;
    Tshost::OutlineNode root_;
};

} // namespace

Tshost::OutlineNode Tshost::outlinePlugin(Norvik::EvidenceCollector& root) {
    OutlineBuilder builder;
    Support::walkCollectorTree(root, builder);
    return builder.take();
}
