#include "StdoutRedirect.h"

#include "ToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// The plug-in writes through stdio or std::wcout; with stdio synchronisation on (the default)
// both end in stdout's buffer, which must be empty whenever the descriptor changes.
void flushStandardOutput() {
    std::wcout.flush();
    std::cout.flush();
    std::fflush(stdout);
}

} // namespace

Tshost::StdoutRedirect::StdoutRedirect(int target) {
    flushStandardOutput();
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ < 0 || ::dup2(target, STDOUT_FILENO) < 0) {
        const int error = errno;
        if (saved_ >= 0)
            ::close(saved_);
        saved_ = -1;
        throw failure(std::string("cannot redirect standard output: ") + std::strerror(error));
    }
}

Tshost::StdoutRedirect::~StdoutRedirect() {
    restore();
}

void Tshost::StdoutRedirect::restore() {
    if (saved_ < 0)
        return;
    flushStandardOutput();
    std::clearerr(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
}
