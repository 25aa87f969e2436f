#pragma once

#include <optional>
#include <string>

namespace Tshost::Support {

/// Why `path` cannot be read as a file ("No such file or directory", "Is a directory"), or
/// nothing when it can be opened for reading and is no folder.
std::optional<std::string> whyUnreadable(const std::string& path);

} // namespace Tshost::Support
