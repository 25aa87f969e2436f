/*
 * Walks collectors depth first and reports them to a visitor. Each frame on the stack holds a
 * collector, its accepted child count and the index of the next child to ask for, while a set of
 * addresses already entered keeps a shared or circular child from being entered twice. A collector
 * is left once its frame has no index remaining.
 */
#include "CollectorWalk.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"

#include <unordered_set>
#include <vector>

Tshost::Support::CollectorTreeError::~CollectorTreeError() = default;

Tshost::Support::CollectorVisitor::~CollectorVisitor() = default;

namespace {

struct Frame {
    Norvik::EvidenceCollector* collector;
    std::int32_t childCount;
    std::int32_t next = 0;
};

} // namespace

// With a stack of its own rather than recursion, so that a deep tree cannot exhaust the
// process's stack.
void Tshost::Support::walkCollectorTree(Norvik::EvidenceCollector& root,
                                        CollectorVisitor& visitor) {
    std::unordered_set<const Norvik::EvidenceCollector*> seen;
    std::vector<Frame> stack;
    auto enter = [&](Norvik::EvidenceCollector& collector) {
        // Recorded before any child is asked for, so a collector that answers itself or an
        // ancestor as a child is found here.
        seen.insert(&collector);
        const std::int32_t count = collector.getChildCount();
        if (count < 0 || count > kMaxChildCount) {
            const std::optional<std::string> id = readableId(collector);
            throw CollectorTreeError((id ? "collector '" + *id + "'" : "a collector") +
                                     " answers getChildCount " + std::to_string(count) +
                                     ", outside 0 to " + std::to_string(kMaxChildCount));
        }
        visitor.enter(collector, count);
        stack.push_back({&collector, count});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.childCount) {
            // Taken out of the frame first, because pop_back ends the lifetime of `top`.
            Norvik::EvidenceCollector& done = *top.collector;
            stack.pop_back();
            visitor.leave(done);
            continue;
        }
        Norvik::EvidenceCollector& parent = *top.collector;
        // The index moves on before the child is examined, so null and repeated children are also
        // used up: a count of 2 asks for 0 and 1, then leaves.
        Norvik::EvidenceCollector* child = parent.getChild(top.next++);
        if (child == nullptr)
            continue;
        if (seen.count(child) != 0)
            visitor.metAgain(*child, parent);
        else
            enter(*child); // may grow the stack: `top` is not used after it
    }
}

std::optional<std::string> Tshost::Support::readableId(Norvik::EvidenceCollector& collector) {
    const Norvik::StringRef id = collector.getId();
    if (id.chars == nullptr || id.length <= 0 || id.length > 200)
        return std::nullopt;
    return Norvik::Text::toUtf8(Norvik::Text::fromWide(
        Norvik::WideStringView(id.chars, static_cast<std::size_t>(id.length))));
}
