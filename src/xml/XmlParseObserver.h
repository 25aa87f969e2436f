#pragma once

// What a tool may watch of the plug-in's own parse of a mapping file: the places the parser
// meets elements, comments and problems at. The plug-in itself watches nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Norvik::Xml {

/// A place in the parsed text, as the parser counts it: lines and columns from 1, in characters
/// of the document's encoding.
struct XmlPlace {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
};

/// How grave a parse problem is, as the parser tells it.
enum class XmlProblemLevel { Warning, Error, Fatal };

/// Receives the events of one parse, in document order, on the parsing thread. The texts it is
/// given live only during the call.
class XmlParseObserver {
public:
    virtual ~XmlParseObserver();

    /// An element's start tag has been read; `place` is just after its end. `depth` is 0 for the
    /// root element; `entity` names the entity whose replacement text holds the tag, empty when
    /// the document's own text does.
    virtual void elementStarted(std::u16string_view name, XmlPlace place, std::size_t depth,
                                std::u16string_view entity) = 0;
    /// A comment has been read; `place` is just after its end.
    virtual void commentRead(std::u16string_view text, XmlPlace place) = 0;
    /// The parser reports a problem; it has also gone to the parse lines unless the load said
    /// otherwise.
    virtual void problemReported(XmlProblemLevel level, XmlPlace place,
                                 std::u16string_view message) = 0;
};

} // namespace Norvik::Xml
