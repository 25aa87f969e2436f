/*
 * Writes output so that the target file is replaced whole or not at all. The constructor opens a
 * temporary file beside the target, the owner writes to it, and commit closes it and renames it
 * over the target. Without a commit, the destructor discards it. An empty path means standard
 * output, which is held in an anonymous temporary file and copied out on commit.
 */
#include "AtomicOutput.h"

#include "ToolError.h"
#include "support/SystemFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

Tshost::AtomicOutput::AtomicOutput(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        file_ = Support::temporaryFile();
        if (file_ == nullptr)
            fail("cannot create a temporary file for standard output");
        return;
    }
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // In the target's own folder, so that the rename stays within one file system. "out/a.txt"
    // gives "out/.a.txt.XXXXXX", and a bare "a.txt" gives "./.a.txt.XXXXXX".
    std::string pattern = folder + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
    file_ = Support::createUniqueFile(pattern);
    if (file_ == nullptr) {
        // When the file is there the reason is the folder's, not the file's: say so.
        const int error = errno;
        std::error_code ignored;
        const bool exists = std::filesystem::exists(Support::systemPath(path_), ignored);
        // fail reads errno, which the existence test may have changed.
        errno = error;
        fail("cannot write '" + path_ + "'" +
             (exists ? ": cannot create the temporary file beside it in '" + folder +
                           "' that is renamed over it"
                     : std::string()));
    }
    // The pattern now holds the real name. From here the destructor removes the file, and the
    // guard does so on an interruption.
    tempPath_ = pattern;
    removedOnInterrupt_ = std::make_unique<Support::RemovedOnInterrupt>(tempPath_);
}

Tshost::AtomicOutput::~AtomicOutput() {
    if (file_ != nullptr)
        std::fclose(file_);
    if (!tempPath_.empty())
        Support::removeFile(tempPath_);
}

void Tshost::AtomicOutput::commit() {
    if (path_.empty()) {
        copyToStandardOutput();
        return;
    }
    // The mode is set through the open stream, so it has to come before fclose.
    bool written =
        std::fflush(file_) == 0 && !std::ferror(file_) && Support::giveNewFileMode(file_);
    int error = errno;
    // Closing can report a late write error. It counts only if nothing failed earlier, so the
    // first reason is the one shown.
    if (std::fclose(file_) != 0 && written) {
        written = false;
        error = errno;
    }
    // The stream is gone even when fclose fails; the destructor must not close it again.
    file_ = nullptr;
    if (!written) {
        errno = error;
        fail("cannot write '" + path_ + "'");
    }
    // On failure tempPath_ is still set, so the destructor removes the temporary file and the old
    // target stays.
    if (!Support::replaceFile(tempPath_, path_))
        fail("cannot write '" + path_ + "'");
    // After the rename the temporary name is no longer ours, and neither the destructor nor the
    // guard may delete it.
    tempPath_.clear();
    removedOnInterrupt_.reset();
}

void Tshost::AtomicOutput::copyToStandardOutput() {
    // Checked before the first byte is copied, so an incomplete temporary file puts nothing on
    // standard output.
    if (std::fflush(file_) != 0 || std::ferror(file_))
        fail("cannot write the temporary file for standard output");
    std::rewind(file_);
    char buffer[1 << 16];
    std::size_t length = 0;
    while ((length = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        if (std::fwrite(buffer, 1, length, stdout) != length)
            fail("cannot write standard output");
    }
    // fread returns 0 both at the end and on an error; this tells them apart.
    if (std::ferror(file_))
        fail("cannot read the temporary file for standard output");
    // fwrite may only have filled stdio's buffer, so a full disk or closed pipe can first show
    // here.
    if (std::fflush(stdout) != 0)
        fail("cannot write standard output");
}

// The reason comes from errno, so callers must reach this before another call changes it, or
// restore it first.
void Tshost::AtomicOutput::fail(const std::string& what) const {
    throw failure(what + ": " + std::strerror(errno));
}
