#pragma once

#include "CommandLine.h"
#include "norvik/plugin/HostParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace Tshost {

/// The host parameter that carries the model file's name, in the tool's text type.
inline constexpr std::u16string_view kModelNetFile = Norvik::Parameters::kModelNetFile.utf16();

/// The names of the parameters the plug-in takes, in the SDK's order.
const std::vector<std::string_view>& hostParameterNames();

/// The help texts' line that names them, "Parameters: ModelNetFile, ..., EventData"; the bash
/// completion reads the names from it.
std::string parametersHelpLine();

/// The UTF-16 form of a UTF-8 command-line argument; throws a usage error naming the argument
/// and the byte when it is not valid UTF-8.
std::u16string argumentText(const Positional& argument);

/// Throws a failure naming the file (as "cannot read WHAT 'PATH': REASON") unless `path` names
/// a file that can be opened for reading.
void requireReadableFile(const std::string& path, const std::string& what);

/// Writes `message` and a line feed to standard error, after "tshost: ".
void printMessage(const std::string& message);

} // namespace Tshost
