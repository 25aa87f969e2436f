#pragma once

#include "xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvik::Xml {

class ReadOnlyFile;
class XmlParseObserver;

/// How one load builds its tree, and who watches the parse.
struct XmlLoadOptions {
    /// Whether text that is only white space becomes text nodes, as the parser library builds
    /// them. Loads that read only elements and their attributes leave it out: between two
    /// entries of a file it is one node in two, and costs about as much as the entry.
    bool keepWhiteSpaceText = true;
    /// Told of the parse's elements, comments and problems; null for none.
    XmlParseObserver* observer = nullptr;
    /// Whether parse problems are written as parse lines on standard output; an observer that
    /// keeps them may do without.
    bool writeParseLines = true;
};

/// Loads and parses the file at `fileName`. Answers the empty document when the file cannot be
/// opened, is 0x7FFFFFFF bytes or longer, or gives no root element. Throws `XmlParseFailure`
/// when the open file cannot be read or the parser gives up on it (see `parseXml`), and
/// std::bad_alloc when memory runs out: each is a failure for the caller to report.
XmlDocument loadXmlFile(const std::u16string& fileName, const XmlLoadOptions& options = {});

/// Reads the whole of `file` and parses it. Answers the empty document when the file is too long
/// or no root element results; read and allocation failures pass through as exceptions, and so
/// does `XmlParseFailure`.
XmlDocument readXmlFile(ReadOnlyFile& file, const XmlLoadOptions& options = {});

/// Parses `length` bytes at `bytes` after `prepareXmlBytes`, a last zero byte left out (see
/// `parsedLength`); answers the document when it has a root element (also after a fatal error),
/// the empty document otherwise. External entities are never read: each one is reported and
/// taken as empty. When the parser gives up without telling the error handler (an exception of
/// its own, or a parse that would hold more than 64 MiB plus 128 bytes per input byte, as
/// entities expanding without end do), throws `XmlParseFailure` with the reason.
XmlDocument parseXml(char* bytes, std::int32_t length, const XmlLoadOptions& options = {});

/// How many of the `length` bytes at `bytes` the parser reads: all of them, or all but the last
/// when that one is zero, as the zero byte that `readXmlFile` puts after a file's content is.
std::int32_t parsedLength(const char* bytes, std::int32_t length);
/// `parseXml` on bytes that `prepareXmlBytes` has already edited: for a tool that parses the same
/// bytes twice, since the edits are not to be made twice (a second "%lp_ents;" would go too).
XmlDocument parsePreparedXml(const char* bytes, std::int32_t length,
                             const XmlLoadOptions& options = {});

/// The in-place edits made before parsing, only when the last of the `length` bytes is zero: the
/// first "%lp_ents;" becomes nine spaces and every "&nbsp;" becomes "&#160;", both looked for
/// only before the first zero byte.
void prepareXmlBytes(char* bytes, std::int32_t length);

} // namespace Norvik::Xml
