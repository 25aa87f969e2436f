#pragma once

namespace Tshost {

/// Points file descriptor 1 at another file while it lives, so that what a plug-in writes to
/// standard output (parse lines, through stdio or the wide stream) stays out of the tool's own.
class StdoutRedirect {
public:
    /// Flushes standard output and makes descriptor 1 a duplicate of `target`; throws a failure
    /// when the descriptors cannot be duplicated.
    explicit StdoutRedirect(int target);
    ~StdoutRedirect();
    StdoutRedirect(const StdoutRedirect&) = delete;
    StdoutRedirect& operator=(const StdoutRedirect&) = delete;

    /// Flushes what was written meanwhile into the target and puts descriptor 1 back; later
    /// calls do nothing.
    void restore();

private:
    int saved_ = -1;
};

} // namespace Tshost
