#pragma once

#include <string>
#include <vector>

namespace Tshost {

/// Runs the tool on its command line, `arguments` in UTF-8 with the program's name first, and
/// answers its exit status. Each platform's entry point (unix/, windows/) sets the process up
/// for UTF-8 text and calls it.
int runTool(const std::vector<std::string>& arguments);

} // namespace Tshost
