#pragma once

#include <functional>
#include <string>

namespace Tshost::Support {

/// What a call made in a process of its own left behind.
struct IsolatedResult {
    bool completed = false; ///< the call returned and its text came back
    std::string text;       ///< what the call answered
    std::string failure;    ///< how the process ended when it did not complete
};

/// Runs `call` in a child process, so that a fault in a plug-in it calls (a crash, an abort)
/// ends only the child, and answers the text the call answered or how the child ended. Standard
/// output is flushed before and in the child. Where no child can be forked (Windows), `call`
/// runs in this process and a fault ends it.
IsolatedResult runIsolated(const std::function<std::string()>& call);

} // namespace Tshost::Support
