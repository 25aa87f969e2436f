#pragma once

#include <string>

namespace Tshost::Support {

/// The full name of the running executable, from /proc/self/exe (GetModuleFileNameW on
/// Windows), in UTF-8; throws a std::runtime_error with the system's reason when it cannot be
/// read.
std::string executablePath();

/// The folder that holds the running executable, without its last separator; throws as
/// executablePath does.
std::string executableDirectory();

} // namespace Tshost::Support
