#pragma once

#include <string>

namespace Norvik::Xml {

/// Writes one parse-error line, UTF-16 as the parser gives it with its line break, to standard
/// output in the platform's way, keeping its order with what stdio holds. A zero or an unpaired
/// surrogate becomes '?', so that no write fails halfway through the line.
void writeParseLine(const std::u16string& line);

} // namespace Norvik::Xml
