#pragma once

#include <string>
#include <string_view>

namespace Norvik::Xml {

/// The encoding named in the XML declaration that opens `bytes`, as written; empty when they do
/// not open with a declaration in an ASCII-compatible encoding or it names none.
std::string declaredEncoding(std::string_view bytes);

} // namespace Norvik::Xml
