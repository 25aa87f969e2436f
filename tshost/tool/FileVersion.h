#pragma once

#include <optional>
#include <string>

namespace Tshost {

/// The file version ("1.0.0.0") in the version resource of the library or program at `path`;
/// none when it has no such resource, and always none outside Windows, whose libraries carry
/// no version of their own.
std::optional<std::string> fileVersion(const std::string& path);

} // namespace Tshost
