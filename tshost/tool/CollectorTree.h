#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik {
class EvidenceCollector;
}

namespace Tshost {

/// A question that a leaf collector settles, with texts copied out of the plug-in (they may be
/// used after it is unloaded).
struct Question {
    std::string id;        ///< UTF-8
    std::string collector; ///< the collector's name, UTF-8
    std::int32_t stateCount;
    /// What the plug-in wrote to standard output while the leaf answered its first question,
    /// which is when it reads its mapping file; kept only after `captureLoadOutput`.
    std::string loadOutput;
};

/// The collectors a plug-in answers, reached through its root collector only: the tree is walked
/// through getChildCount and getChild, children of children too, and every collector whose
/// providesEvidence answers true is a leaf that settles one question.
class CollectorTree {
public:
    /// Uses `root` (which stays owned by the plug-in) without calling it.
    explicit CollectorTree(Norvik::EvidenceCollector& root);

    /// Makes `load` capture, for each leaf, what the plug-in writes to standard output while the
    /// leaf reads its mapping file.
    void captureLoadOutput() { captureLoadOutput_ = true; }
    /// Gives the root one parameter; answers whether a collector took it.
    bool setParameter(std::u16string_view name, std::u16string_view value);
    /// Walks the tree depth first in child order (Support::walkCollectorTree) and asks each
    /// collector providesEvidence and each leaf getStateCount, which is when leaves read their
    /// mapping files. Answers the questions, in that order; a second call answers the same
    /// without calling the plug-in. Throws a Support::CollectorTreeError for a tree that cannot
    /// be walked.
    const std::vector<Question>& load();
    /// The leaves' current states, in the order of `load`'s questions (empty before it).
    void states(std::vector<std::int32_t>& out) const;

private:
    class Loader;

    Norvik::EvidenceCollector& root_;
    bool loaded_ = false;
    bool captureLoadOutput_ = false;
    std::vector<Norvik::EvidenceCollector*> leaves_;
    std::vector<Question> questions_;
};

} // namespace Tshost
