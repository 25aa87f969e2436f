#pragma once

// The file names behind the protocol's document URIs: file:///srv/m/a_events.xml is
// /srv/m/a_events.xml, file:///C:/m/a_events.xml is C:/m/a_events.xml.

#include <optional>
#include <string>
#include <string_view>

namespace Tshost::Lsp {

/// The file name (UTF-8) of a file: URI, percent escapes undone; nothing for another scheme or
/// an escape that is not two hex digits.
std::optional<std::string> filePathOf(std::string_view uri);

/// The file: URI of `path` (UTF-8, absolute), with the characters that a URI path cannot hold
/// escaped.
std::string fileUriOf(std::string_view path);

} // namespace Tshost::Lsp
