#pragma once

// A message's JSON, read fast when it is large: the text of a whole document (a million entries
// are some 70 MB) is the one long string of a didOpen or didChange, and a general JSON reader
// takes half a second over it, during which a hover would wait. Long strings are cut out and
// decoded in one pass; the rest, small, is read by the JSON library.

#include <nlohmann/json.hpp>

#include <string_view>

namespace Tshost::Lsp {

/// Strings this long or longer take the fast path.
constexpr std::size_t kLongString = std::size_t{1} << 16;

/// The JSON value of `body`; throws nlohmann::json::parse_error when it is not JSON, strings
/// that are not UTF-8 included, as the library would.
nlohmann::json parseMessage(std::string_view body);

} // namespace Tshost::Lsp
