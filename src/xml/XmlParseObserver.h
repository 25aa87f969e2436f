#pragma once

// What a tool may watch of the plug-in's own parse of a mapping file: the elements, comments,
// text, instructions, entity references and problems the parser meets, and where it meets them.
// The plug-in itself watches nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Norvik::Xml {

/// A place in the parsed text, as the parser's locator counts it: lines and columns from 1, a
/// column being one UTF-16 code unit of the decoded text. An event's place is just after what
/// the parser has read for it; inside an entity's replacement text it is just after the
/// reference.
struct XmlPlace {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

/// How grave a parse problem is, as the parser tells it.
enum class XmlProblemLevel { Warning, Error, Fatal };

/// One attribute of a start tag, as the tree holds it.
struct XmlAttributeView {
    std::u16string_view name;
    std::u16string_view value;
};

/// A start tag the parser has read.
class XmlStartTag {
public:
    virtual std::u16string_view name() const = 0;
    virtual std::size_t attributeCount() const = 0;
    /// The attribute at `index`, below `attributeCount()`, in the order written.
    virtual XmlAttributeView attribute(std::size_t index) const = 0;

protected:
    ~XmlStartTag() = default;
};

/// Receives the events of one parse, in document order, on the parsing thread. What it is given
/// lives only during the call.
class XmlParseObserver {
public:
    virtual ~XmlParseObserver();

    /// A start tag. `depth` is 0 for the root element; `entity` names the innermost entity whose
    /// replacement text holds the tag, empty when the document's own text does.
    virtual void elementStarted(const XmlStartTag& tag, XmlPlace place, std::size_t depth,
                                std::u16string_view entity) = 0;
    /// The end of the element started last and not yet ended (also of an empty one).
    virtual void elementEnded(XmlPlace place) = 0;
    virtual void commentRead(std::u16string_view text, XmlPlace place) = 0;
    /// Character data in content (CDATA sections too), whether the tree keeps it or not; the
    /// scanner may hand one text over in several pieces. Where text ends is where the next
    /// construct starts, which a watcher that cannot trace the bytes has no other way to know.
    virtual void textRead(XmlPlace place) = 0;
    virtual void instructionRead(std::u16string_view target, XmlPlace place) = 0;
    /// A reference to a general entity in content, whose replacement text follows.
    virtual void entityStarted(std::u16string_view name, XmlPlace place) = 0;
    virtual void entityEnded(std::u16string_view name, XmlPlace place) = 0;
    /// A problem the parser reports; whether it also goes to the parse lines is the load's choice.
    virtual void problemReported(XmlProblemLevel level, XmlPlace place,
                                 std::u16string_view message) = 0;
};

} // namespace Norvik::Xml
