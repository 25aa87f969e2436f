#pragma once

#include "EntryRules.h"
#include "MappingRules.h"
#include "MappingScan.h"
#include "SourceCursor.h"
#include "xml/XmlParseObserver.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tshost::Check {

/// The checker's watch over the plug-in's own parse of one mapping file: follows the parser's
/// events and positions through the document's bytes, so that each node is placed where it
/// starts in the source (an attribute where its name stands, a node that an entity brought in at
/// the reference), records the parser's messages and where parsing stopped, and hands each node
/// that the plug-in's reader looks at to EntryRules.
class ScanObserver final : public Norvik::Xml::XmlParseObserver {
public:
    /// `content` holds the bytes the parser reads, prepared as the plug-in prepares them and
    /// without the zero byte after them; they must outlive the observer.
    ScanObserver(const MappingRules& rules, std::string_view content, ScanResult& result);

    void elementStarted(const Norvik::Xml::XmlStartTag& tag, Norvik::Xml::XmlPlace place,
                        std::size_t depth, std::u16string_view entity) override;
    void elementEnded(Norvik::Xml::XmlPlace place) override;
    void commentRead(std::u16string_view text, Norvik::Xml::XmlPlace place) override;
    void textRead(Norvik::Xml::XmlPlace place) override;
    // The plug-in's tree holds processing instructions and entity references as nodes named by
    // their target or entity; one named answer is taken as an entry without attributes.
    void instructionRead(std::u16string_view target, Norvik::Xml::XmlPlace place) override;
    void entityStarted(std::u16string_view name, Norvik::Xml::XmlPlace place) override;
    void entityEnded(std::u16string_view name, Norvik::Xml::XmlPlace place) override;
    void problemReported(Norvik::Xml::XmlProblemLevel level, Norvik::Xml::XmlPlace place,
                         std::u16string_view message) override;

    /// What only the end of the parse tells: the bad byte behind a fatal error, when the parser
    /// placed it where its decoding block began.
    void finish();

private:
    bool atRootLevel() const { return open_.size() == 1 && entities_.empty(); }
    SourcePosition follow(Norvik::Xml::XmlPlace place);
    void placeAttributeNames();
    SourcePosition attributePosition(std::u16string_view name, const SourcePosition& tag) const;
    void readAttributes(const Norvik::Xml::XmlStartTag& tag, const SourcePosition& at);
    void countAnswerTagsAfter(const SourcePosition& position);

    EntryRules entries_;
    std::string_view content_;
    SourceCursor cursor_;
    ScanResult& result_;
    const std::u16string& answerName_;
    SourcePosition last_;
    SourceMark tagStart_;
    bool tagFromSource_ = false;
    std::vector<std::u16string> open_; ///< names of the open elements, the root first
    struct OpenEntity {
        std::u16string name;
        SourcePosition position; ///< of the reference
    };
    std::vector<OpenEntity> entities_;         ///< entities being expanded, innermost last
    std::vector<ScannedAttribute> attributes_; ///< the start tag's, kept to spare allocations
    struct PlacedName {
        std::string_view bytes; ///< the attribute's name as the tag spells it
        SourcePosition position;
    };
    std::vector<PlacedName> tagNames_; ///< the start tag's attribute names, where they stand
};

} // namespace Tshost::Check
