#pragma once

#include <cstdio>
#include <string>

namespace Tshost::Support {

/// Points standard output (file descriptor 1) elsewhere while it lives, so that what a plug-in
/// writes there (its parse lines, through stdio, the wide stream or its own writes to the
/// descriptor) stays out of the host's own output: into a temporary file whose text `stop`
/// answers, or into standard error. Programs that the process starts meanwhile inherit it.
class StdoutRedirect {
public:
    enum class Target {
        Text,          ///< a temporary file, read back by `stop`
        StandardError, ///< descriptor 2
    };

    /// Flushes standard output and redirects it; throws a std::runtime_error when the temporary
    /// file cannot be made or the descriptors cannot be duplicated.
    explicit StdoutRedirect(Target target = Target::Text);
    ~StdoutRedirect();
    StdoutRedirect(const StdoutRedirect&) = delete;
    StdoutRedirect& operator=(const StdoutRedirect&) = delete;

    /// Flushes what was written meanwhile into the target, puts standard output back and answers
    /// the text written (empty for standard error); later calls answer the same.
    std::string stop();

private:
    void restore();

    std::FILE* file_ = nullptr; ///< the temporary file of Target::Text
    int saved_ = -1;            ///< descriptor 1 as it was
    std::string text_;
};

} // namespace Tshost::Support
