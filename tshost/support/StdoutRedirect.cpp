#include "StdoutRedirect.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace Tshost::Support {
namespace {

// The plug-in writes through stdio or std::wcout; with stdio synchronisation on (the default)
// both end in stdout's buffer, which must be empty whenever the descriptor changes.
void flushStandardOutput() {
    std::wcout.flush();
    std::cout.flush();
    std::fflush(stdout);
}

std::runtime_error failure(const char* what, int error) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(error));
}

} // namespace

StdoutRedirect::StdoutRedirect(Target target) {
    flushStandardOutput();
    int into = STDERR_FILENO;
    if (target == Target::Text) {
        file_ = std::tmpfile();
        if (file_ == nullptr)
            throw failure("cannot create a temporary file", errno);
        into = ::fileno(file_);
    }
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ < 0 || ::dup2(into, STDOUT_FILENO) < 0) {
        const int error = errno;
        if (saved_ >= 0)
            ::close(saved_);
        saved_ = -1;
        if (file_ != nullptr)
            std::fclose(file_);
        file_ = nullptr;
        throw failure("cannot redirect standard output", error);
    }
}

StdoutRedirect::~StdoutRedirect() {
    restore();
    if (file_ != nullptr)
        std::fclose(file_);
}

std::string StdoutRedirect::stop() {
    if (saved_ < 0)
        return text_;
    restore();
    if (file_ != nullptr) {
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text_.append(buffer, got);
        std::fclose(file_);
        file_ = nullptr;
    }
    return text_;
}

void StdoutRedirect::restore() {
    if (saved_ < 0)
        return;
    flushStandardOutput();
    std::clearerr(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
}

} // namespace Tshost::Support
