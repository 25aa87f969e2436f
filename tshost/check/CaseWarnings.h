#pragma once

// What a host's case can mean other than it seems to, told from the mapping layer's own rules,
// for the tool's run and batch, whose answers come from the loaded plug-in alone.

#include <string>
#include <vector>

namespace Tshost::Check {

/// The warning for an EventData value, or empty: "EC=" with no comma after the code gives the
/// empty code, as the plug-in is meant to read it, which is seldom what was meant.
std::string eventDataWarning(const std::u16string& name, const std::u16string& value);

/// One warning for each mapping file of `modelFile` that is there but cannot be read (a folder,
/// a file without read permission): the plug-in then answers only 0 for its question, silently.
std::vector<std::string> unreadableMappingFiles(const std::u16string& modelFile);

} // namespace Tshost::Check
