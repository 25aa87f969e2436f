#pragma once

#include "support/RemovedOnInterrupt.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Tshost::Support {

/// The file a command writes its result to. Every output of the tools goes through it.
///
/// A regular file, or a name not taken yet, is made visible only by `commit`: the data go to a
/// temporary file in the same folder, renamed over the file, so a command that fails half-way
/// leaves the file as it was, and so does an interruption (Ctrl-C, SIGTERM, SIGHUP), which
/// removes the temporary file. A symbolic link is followed: its final target is so replaced and
/// the link stays a link. A device, FIFO, socket, terminal or pipe (/dev/null, /dev/stdout; NUL,
/// CON, \\.\pipe\NAME) is written through as it goes, as `tee` writes; a rename would put a
/// plain file in its place. Standard output, named by an empty path, gets the data from an
/// anonymous temporary file at `commit`. Memory never grows with the size of the output.
class OutputFile {
public:
    /// Prepares output to `path`, or to standard output when `path` is empty; throws a
    /// std::runtime_error naming the file when it cannot be written (a dangling link, a folder)
    /// or the temporary file cannot be created.
    explicit OutputFile(std::string path);
    /// Removes the temporary file unless `commit` succeeded; closes what is written through.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Where to write until `commit`.
    std::FILE* file() const { return file_; }
    /// Makes the output visible: renames the file into place, finishes the writing through, or
    /// copies it to standard output. Throws a std::runtime_error naming the file when anything
    /// was not written.
    void commit();

private:
    [[noreturn]] void fail(const std::string& what) const;
    void createBeside(const std::string& replaced);
    void finish();
    void copyToStandardOutput();

    std::string path_;     ///< as given, for messages
    std::string replaced_; ///< the regular file that commit replaces; empty when none
    std::string tempPath_;
    std::unique_ptr<RemovedOnInterrupt> removedOnInterrupt_; ///< while tempPath_ exists
    std::FILE* file_ = nullptr;
};

} // namespace Tshost::Support
