#pragma once

// Files the benchmark writes and reads, and where it finds the programs it measures.

#include <string>

namespace Bench {

/// The bytes of the file at `path`; throws when it cannot be opened.
std::string readFile(const std::string& path);

/// Writes `content` to `path`, replacing it; throws when it cannot.
void writeFile(const std::string& path, const std::string& content);

bool fileExists(const std::string& path);

/// The folder of the running executable, where the build puts the plug-in and tshost too.
std::string directoryOfExecutable();

/// The plug-in beside the executable.
std::string pluginPath();

} // namespace Bench
