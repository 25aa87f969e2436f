#pragma once

#include "PluginLibrary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Norvik {
class EvidenceCollector;
}

namespace Tshost::Support {

/// The most children a collector may say it has; a plug-in that answers more (or a negative
/// count) is refused rather than asked two billion times for a child.
inline constexpr std::int32_t kMaxChildCount = 10000;

/// A collector tree that cannot be walked: a collector answers a child count outside 0 to
/// kMaxChildCount. The text names the collector and the count.
class CollectorTreeError : public PluginError {
public:
    using PluginError::PluginError;
    ~CollectorTreeError() override;
};

/// What a walk calls for each collector it reaches.
class CollectorVisitor {
public:
    virtual ~CollectorVisitor();
    /// `collector` reached for the first time, before its children; `childCount` is what its
    /// getChildCount answered, within 0 to kMaxChildCount.
    virtual void enter(Norvik::EvidenceCollector& collector, std::int32_t childCount) = 0;
    /// After the children of the collector last entered and not yet left.
    virtual void leave(Norvik::EvidenceCollector& /*collector*/) {}
    /// `collector`, a child of `parent`, was reached before (or is `parent` itself): it is not
    /// walked again.
    virtual void metAgain(Norvik::EvidenceCollector& /*collector*/,
                          Norvik::EvidenceCollector& /*parent*/) {}
};

/// Walks the tree under `root` depth first in child order through getChildCount and getChild
/// only, each collector once: a plug-in whose tree is not a tree cannot send the walk round
/// forever. A leaf (count 0) is not asked for a child, since it answers itself; null children
/// are passed over. Throws a CollectorTreeError, without entering it, for a collector whose
/// count is out of range; the walk ends there.
void walkCollectorTree(Norvik::EvidenceCollector& root, CollectorVisitor& visitor);

/// The collector's id in UTF-8, when it reads as a sane text (not null, 1 to 200 characters);
/// messages about a plug-in that breaks the contract name collectors by it.
std::optional<std::string> readableId(Norvik::EvidenceCollector& collector);

} // namespace Tshost::Support
