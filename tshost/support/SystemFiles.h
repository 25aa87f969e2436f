#pragma once

// Files named by the tool's UTF-8 text. POSIX takes the bytes as they are; Windows takes the
// UTF-16 form through its wide interfaces, so that no name passes through the ANSI code page.
// Each platform has its own implementation (unix/, windows/).

#include <cstdio>
#include <filesystem>
#include <string>

namespace Tshost::Support {

/// The file system's name for UTF-8 `name`.
std::filesystem::path systemPath(const std::string& name);

/// The file system's name for UTF-16 `name`, as the plug-in's file reading opens it.
std::filesystem::path systemPath(const std::u16string& name);

/// The full name of existing file `name`, without "." and ".." or links in between (on Windows
/// "." and ".." only); `name` itself when it cannot be made.
std::string resolvedPath(const std::string& name);

/// Whether `name` names no folder: the loader would search its library path for such a name.
/// Windows takes a backslash and a drive's colon as separators too.
bool isBareFileName(const std::string& name);

/// `std::fopen` of UTF-8 `name`; null with errno set when it cannot be opened.
std::FILE* openFile(const std::string& name, const char* mode);

/// A new anonymous file opened "w+b", gone when closed; null with errno set when none can be
/// made. On Windows it lies in the user's temporary folder: the C runtime's tmpfile uses the
/// drive's root, where a user may not write.
std::FILE* temporaryFile();

/// A new file named `pattern` with its last six characters ("XXXXXX") made unique, opened "wb";
/// `pattern` becomes the name. Null with errno set when none can be made.
std::FILE* createUniqueFile(std::string& pattern);

/// Gives `file`, created private to its creator, the mode a new file would have (the umask
/// applied); true where files carry no such mode (Windows). False with errno set on failure.
bool giveNewFileMode(std::FILE* file);

/// What an output name leads to, looked at before anything is written to it.
struct OutputTarget {
    enum class Kind {
        /// A regular file, or a name not taken yet: written beside `file` and renamed over it.
        Replaced,
        /// A device, FIFO, socket, terminal or pipe: `stream` is open on it, to be written
        /// through; a rename would put a plain file in its place.
        WrittenThrough,
        /// A symbolic link whose target does not exist; `file` is where it points, when known.
        DanglingLink,
        /// Nothing can be written there; `error` is the errno value that says why.
        Unusable,
    };
    Kind kind = Kind::Unusable;
    /// For Replaced: the name itself, or a link's final target, so that the link stays a link.
    std::string file;
    std::FILE* stream = nullptr; ///< for WrittenThrough, opened "wb" without truncating or creating
    int error = 0;
};

/// Looks at output name `name`, following symbolic links.
OutputTarget outputTarget(const std::string& name);

/// The length of `name`'s folder part with its last separator ('/'; on Windows also a backslash
/// and a drive's colon); 0 for a bare file name.
std::size_t folderLength(const std::string& name);

/// Moves file `from` over `to`, replacing it in one step; false with errno set on failure.
bool replaceFile(const std::string& from, const std::string& to);

/// Removes file `name`; false when it cannot.
bool removeFile(const std::string& name);

} // namespace Tshost::Support
