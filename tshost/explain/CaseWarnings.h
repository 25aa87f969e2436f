#pragma once

// What a host's case can mean other than it seems to, told from the mapping layer's own rules,
// for the tool's run and batch, whose answers come from the loaded plug-in alone.

#include <string>
#include <vector>

namespace Tshost::Explain {

/// The warning for an EventData value, or empty: "EC=" with no comma after the code gives the
/// empty code, as the plug-in is meant to read it, which is seldom what was meant.
std::string eventDataWarning(const std::u16string& name, const std::u16string& value);

/// The warnings about the mapping files of `modelFile`: that none of them exists while files the
/// model seems to mean do, one for each that is missing while a look-alike is there, and one for
/// each that is there but cannot be read (a folder, a file without read permission, one at or
/// over the plug-in's size limit). Either way the plug-in answers only 0 for the question,
/// silently.
std::vector<std::string> modelFileWarnings(const std::u16string& modelFile);

} // namespace Tshost::Explain
