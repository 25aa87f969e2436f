#pragma once

#include <cstddef>

namespace Norvik::Mapping {

/// Told what an answer rule meets on its way, for a tool that explains an answer; the leaves
/// answer without one.
template <class Entry> class AnswerVisitor {
public:
    virtual ~AnswerVisitor() = default;
    /// An answer-0 entry at `position` in table order that the rule passed, in the order it
    /// passed them (the one it stops at included); each is one warning in the host log. The
    /// product walk passes those before the class it stops at; an exact search goes straight to
    /// its key's entry and passes none.
    virtual void passedAnswerZero(const Entry& entry, std::size_t position) = 0;
    /// The entry at `position` that answers; not called when none does.
    virtual void matched(const Entry& entry, std::size_t position) = 0;
};

} // namespace Norvik::Mapping
