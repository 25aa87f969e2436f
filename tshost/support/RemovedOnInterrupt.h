#pragma once

#include <string>

namespace Tshost::Support {

/// A file that an interruption of the process must not leave behind, such as the temporary
/// file of an output not yet renamed into place. On SIGINT, SIGTERM and SIGHUP (on Windows
/// Ctrl-C, Ctrl-Break and a closed console) every file so held is removed, then the process
/// ends as the interruption would have ended it: by the same signal, or with
/// STATUS_CONTROL_C_EXIT. A signal that the process ignores (nohup) stays ignored. A few files
/// can be held at once; a name beyond that, or too long to keep, is not removed.
class RemovedOnInterrupt {
public:
    /// Holds UTF-8 `name` from now on.
    explicit RemovedOnInterrupt(const std::string& name);
    /// Lets go of the file.
    ~RemovedOnInterrupt();
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

private:
    int slot_ = -1;
};

} // namespace Tshost::Support
