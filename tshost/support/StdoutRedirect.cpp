#include "support/StdoutRedirect.h"

#include "common/FileDescriptor.h"
#include "support/SystemFiles.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace Tshost::Support {
namespace {

// The C runtime's descriptors, which the plug-in writes its parse lines to on both platforms.
namespace Descriptor = Norvik::Descriptor;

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
    int into = Descriptor::kStandardError;
    if (target == Target::Text) {
        file_ = temporaryFile();
        if (file_ == nullptr)
            throw failure("cannot create a temporary file", errno);
        into = Descriptor::of(file_);
    }
    saved_ = Descriptor::duplicate(Descriptor::kStandardOutput);
    if (saved_ < 0 || Descriptor::duplicateOnto(into, Descriptor::kStandardOutput) < 0) {
        const int error = errno;
        if (saved_ >= 0)
            Descriptor::close(saved_);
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
    Descriptor::duplicateOnto(saved_, Descriptor::kStandardOutput);
    Descriptor::close(saved_);
    saved_ = -1;
}

} // namespace Tshost::Support
