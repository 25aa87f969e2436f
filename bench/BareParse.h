#pragma once

// The baseline: the parse that the plug-in's design puts under every load, with the same
// settings, of the same bytes (the file's, followed by the zero byte the plug-in adds).

#include <cstddef>
#include <string>

namespace Bench {

/// Parses `length` bytes into a DOM document and releases it; throws when there is none.
void bareDomParse(const char* bytes, std::size_t length);

/// Parses `bytes` and the zero byte after them.
void bareDomParse(const std::string& bytes);

} // namespace Bench
