#pragma once

#include <optional>
#include <string>

namespace Tshost {

/// The folder of the running executable, read from /proc/self/exe (GetModuleFileNameW on
/// Windows); throws a failure when it cannot be read.
std::string executableDirectory();

/// The path to give the loader. A `requested` path is used as given, except that a bare file name
/// is taken relative to the current directory (dlopen would search the library path instead).
/// Without one, the default plug-in is looked for beside the executable, then in the plug-in
/// folder of the installation the executable belongs to; throws a failure naming both places
/// when it is in neither.
std::string locatePlugin(const std::optional<std::string>& requested);

} // namespace Tshost
