#pragma once

namespace Tshost::Check {

/// Whether a mapping file could be read at all, as the plug-in's XML layer meets it.
enum class FileStatus {
    Read,
    Missing,
    Unreadable, ///< there, but a folder, closed to reading, too long or failing to read
};

/// "read", "missing" or "unreadable", as the reports print it.
const char* fileStatusName(FileStatus status);

} // namespace Tshost::Check
