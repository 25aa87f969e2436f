#pragma once

#include "xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvik::Xml {

class ReadOnlyFile;

/// Loads and parses the file at `fileName`. Answers the empty document when the file cannot be
/// opened or read, is 0x7FFFFFFF bytes or longer, or gives no root element; never throws.
XmlDocument loadXmlFile(const std::u16string& fileName);

/// Reads the whole of `file` and parses it. Answers the empty document when the file is too long
/// or no root element results; read and allocation failures pass through as exceptions.
XmlDocument readXmlFile(ReadOnlyFile& file);

/// Parses `length` bytes at `bytes` after `prepareXmlBytes`; answers the document when it has a
/// root element (also after a fatal error), the empty document otherwise. External entities are
/// never read: each one is reported and taken as empty. A parse that would hold more than 64 MiB
/// plus 128 bytes per input byte (entities expanding without end) stops and answers the empty
/// document.
XmlDocument parseXml(char* bytes, std::int32_t length);

/// `parseXml` on bytes that `prepareXmlBytes` has already edited: for a tool that parses the same
/// bytes twice, since the edits are not to be made twice (a second "%lp_ents;" would go too).
XmlDocument parsePreparedXml(const char* bytes, std::int32_t length);

/// The in-place edits made before parsing, only when the last of the `length` bytes is zero: the
/// first "%lp_ents;" becomes nine spaces and every "&nbsp;" becomes "&#160;", both looked for
/// only before the first zero byte.
void prepareXmlBytes(char* bytes, std::int32_t length);

} // namespace Norvik::Xml
