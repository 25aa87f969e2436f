#include "support/OutputFile.h"

#include "support/SystemFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

Tshost::Support::OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        file_ = temporaryFile();
        if (file_ == nullptr)
            fail("cannot create a temporary file for standard output");
        return;
    }
    const OutputTarget target = outputTarget(path_);
    switch (target.kind) {
    case OutputTarget::Kind::WrittenThrough:
        file_ = target.stream;
        return;
    case OutputTarget::Kind::Replaced:
        createBeside(target.file);
        return;
    case OutputTarget::Kind::DanglingLink:
        throw std::runtime_error(
            "cannot write '" + path_ + "': it is a symbolic link that points nowhere" +
            (target.file.empty() ? std::string() : " ('" + target.file + "' does not exist)"));
    case OutputTarget::Kind::Unusable:
        break;
    }
    errno = target.error;
    fail("cannot write '" + path_ + "'");
}

void Tshost::Support::OutputFile::createBeside(const std::string& replaced) {
    const std::size_t length = folderLength(replaced);
    const std::string folder = length == 0 ? "." : replaced.substr(0, length);
    std::string pattern =
        (length == 0 ? "./." : folder + ".") + replaced.substr(length) + ".XXXXXX";
    file_ = createUniqueFile(pattern);
    if (file_ == nullptr) {
        // When the file is there the reason is the folder's, not the file's: say so.
        const int error = errno;
        std::error_code ignored;
        const bool exists = std::filesystem::exists(systemPath(replaced), ignored);
        errno = error;
        fail("cannot write '" + path_ + "'" +
             (exists ? ": cannot create the temporary file beside it in '" + folder +
                           "' that is renamed over it"
                     : std::string()));
    }
    replaced_ = replaced;
    tempPath_ = pattern;
    removedOnInterrupt_ = std::make_unique<RemovedOnInterrupt>(tempPath_);
}

Tshost::Support::OutputFile::~OutputFile() {
    if (file_ != nullptr)
        std::fclose(file_);
    if (!tempPath_.empty())
        removeFile(tempPath_);
}

void Tshost::Support::OutputFile::commit() {
    if (path_.empty()) {
        copyToStandardOutput();
        return;
    }
    finish();
    if (replaced_.empty())
        return;
    if (!replaceFile(tempPath_, replaced_))
        fail("cannot write '" + path_ + "'");
    tempPath_.clear();
    removedOnInterrupt_.reset();
}

// Flushes and closes the file; a temporary file gets a new file's mode first.
void Tshost::Support::OutputFile::finish() {
    bool written = std::fflush(file_) == 0 && !std::ferror(file_) &&
                   (replaced_.empty() || giveNewFileMode(file_));
    int error = errno;
    if (std::fclose(file_) != 0 && written) {
        written = false;
        error = errno;
    }
    file_ = nullptr;
    if (!written) {
        errno = error;
        fail("cannot write '" + path_ + "'");
    }
}

void Tshost::Support::OutputFile::copyToStandardOutput() {
    if (std::fflush(file_) != 0 || std::ferror(file_))
        fail("cannot write the temporary file for standard output");
    std::rewind(file_);
    char buffer[1 << 16];
    std::size_t length = 0;
    while ((length = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        if (std::fwrite(buffer, 1, length, stdout) != length)
            fail("cannot write standard output");
    }
    if (std::ferror(file_))
        fail("cannot read the temporary file for standard output");
    if (std::fflush(stdout) != 0)
        fail("cannot write standard output");
}

void Tshost::Support::OutputFile::fail(const std::string& what) const {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}
