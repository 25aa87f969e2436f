#pragma once

#include <string>
#include <vector>

namespace Tshost::Support {

/// The names that the shared library at `path` exports, as the loader sees them, in table order:
/// its dynamic symbols that are defined and visible to other modules (global or weak, default or
/// protected visibility); on Windows the names of its export directory. Throws a PluginError
/// when the file cannot be read or is not a 64-bit ELF shared library (Windows: DLL).
std::vector<std::string> exportedSymbols(const std::string& path);

} // namespace Tshost::Support
