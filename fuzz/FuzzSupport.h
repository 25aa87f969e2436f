#pragma once

// What every fuzz target needs before its first input: the XML parser library initialised, as
// the host does, and standard output sent to /dev/null, because the parse-error lines would
// otherwise bury libFuzzer's own report (which goes to standard error).

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

/// Initialises the parser library once and silences standard output.
void setUpProcess();

/// Stops the run with `what` on standard error; libFuzzer then saves the input as a crash.
[[noreturn]] void fail(const std::string& what);

/// Stops the run when `condition` is false.
inline void check(bool condition, const char* what) {
    if (!condition)
        fail(what);
}

} // namespace Fuzz
