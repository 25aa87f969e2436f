#pragma once

// Text written into an XML document that the tools make: mapping files for tests and
// benchmarks, reports for CI systems.

#include <string>
#include <string_view>

namespace Tshost::Support {

/// Appends `text` (UTF-8) to `out` with the five characters that markup gives a meaning
/// escaped, so that it reads back as itself in an attribute value or in element content.
void appendXmlEscaped(std::string& out, std::string_view text);

} // namespace Tshost::Support
