#pragma once

#include "support/RemovedOnInterrupt.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Tshost {

/// The file a command writes its result to, made visible only by `commit`: a command that fails
/// half-way leaves no half-written output behind.
///
/// For a named file the data go to a temporary file in the same folder, renamed over the file
/// by `commit`; an interruption (Ctrl-C, SIGTERM, SIGHUP) removes it and leaves the file as it
/// was. For standard output they go to an anonymous temporary file that `commit` copies
/// to standard output; either way memory does not grow with the size of the output.
class AtomicOutput {
public:
    /// Prepares output to `path`, or to standard output when `path` is empty; throws a failure
    /// naming the file when the temporary file cannot be created.
    explicit AtomicOutput(std::string path);
    /// Removes the temporary file unless `commit` succeeded.
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    /// Where to write until `commit`.
    std::FILE* file() const { return file_; }
    /// Makes the output visible: renames the file into place, or copies it to standard output.
    /// Throws a failure naming the file when anything was not written.
    void commit();

private:
    [[noreturn]] void fail(const std::string& what) const;
    void copyToStandardOutput();

    std::string path_;
    std::string tempPath_;
    std::unique_ptr<Support::RemovedOnInterrupt> removedOnInterrupt_; ///< while tempPath_ exists
    std::FILE* file_ = nullptr;
};

} // namespace Tshost
