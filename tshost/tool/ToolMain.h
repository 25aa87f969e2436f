#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Tshost {

/// Runs the tool on the command line that `arguments` answers, in UTF-8 with the program's name
/// first, and answers its exit status. Whatever fails, from making the arguments on, says so in
/// one line on standard error; a failing write of the output fails the command. Each platform's
/// entry point (unix/, windows/) sets the process up for UTF-8 text and calls it.
int runTool(const std::function<std::vector<std::string>()>& arguments) noexcept;

} // namespace Tshost
