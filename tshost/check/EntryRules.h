#pragma once

#include "MappingRules.h"
#include "MappingScan.h"
#include "SourceCursor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tshost::Check {

/// An attribute of a start tag, as the scan met it.
struct ScannedAttribute {
    std::u16string_view name;
    std::u16string_view value;
    SourcePosition position; ///< of its name; the tag's when the tag cannot be traced in the bytes
};

/// What the plug-in's reader makes of the nodes of one mapping file, and the wording of every
/// finding about them: the root's name, the other children of the root, the entries and each of
/// their attributes. The scan tells it what it met and where; it adds the entries and the
/// findings to the result.
class EntryRules {
public:
    EntryRules(const MappingRules& rules, ScanResult& result);

    /// The root element `name`, whose start tag is at `at`.
    void root(std::u16string_view name, const SourcePosition& at);
    /// An element `name` directly under the root that is not named answer.
    void otherChild(std::u16string_view name, const SourcePosition& at,
                    const std::vector<ScannedAttribute>& attributes);
    /// An answer element directly under the root: an entry, read as the reader reads it.
    void answer(const SourcePosition& at, const std::vector<ScannedAttribute>& attributes);
    /// An answer element under the root that the reference to `entity` brought in.
    void answerFromEntity(const SourcePosition& at, std::u16string_view entity,
                          const std::vector<ScannedAttribute>& attributes);
    /// An answer element inside the element `parent`, below the root's children.
    void answerInside(const SourcePosition& at, std::u16string_view parent,
                      const std::vector<ScannedAttribute>& attributes);
    /// `<?answer ...?>` directly under the root: the reader takes it as an entry.
    void answerProcessingInstruction(const SourcePosition& at);
    /// `&answer;` directly under the root: the reader takes it as an entry too.
    void answerEntityReference(const SourcePosition& at);

private:
    void ignore(const SourcePosition& at, std::u16string_view name, IgnoredWhy why,
                std::u16string_view context, const std::vector<ScannedAttribute>& attributes);
    KeptAttribute keep(const ScannedAttribute& attribute) const;
    void answerWithoutAttributes(const SourcePosition& at, const std::string& what);
    void unknownAttribute(std::u16string_view name, const SourcePosition& at, std::int64_t index);
    void keyMissing(const AttributeRule& rule, bool given, const SourcePosition& at,
                    std::int64_t index);
    void checkTextKey(const AttributeRule& rule, std::u16string_view value, bool given,
                      const SourcePosition& at, std::int64_t index);
    void checkNumberKey(const AttributeRule& rule, std::u16string_view value, bool given,
                        ScannedEntry& entry, const SourcePosition& at, std::int64_t index);
    void checkState(std::u16string_view value, bool given, const ScannedEntry& entry,
                    const SourcePosition& at, std::int64_t index);
    void add(const SourcePosition& at, FindingKind kind, std::string message,
             std::int64_t entry = -1, bool aboutState = false);

    const MappingRules& rules_;
    ScanResult& result_;
    const std::u16string& answerName_;
};

} // namespace Tshost::Check
