#pragma once

// Runs the built tshost as a user would: a separate process with its own standard streams.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ToolTest {

/// What a run of the tool did.
struct ToolResult {
    int exitCode = -1; ///< -1 when it did not exit normally (a signal, a sanitizer abort)
    std::string out;
    std::string err;
    /// The most memory the tool held at once (its peak resident set), in bytes; not measured on
    /// Windows.
    std::optional<std::size_t> peakMemory;
};

/// How to start the tool.
struct ToolOptions {
    std::string program;       ///< default: the tshost of this build
    std::string workDirectory; ///< default: the test's own
    std::string input;         ///< written to its standard input
    std::vector<std::pair<std::string, std::string>> environment; ///< set on top of ours
    bool errorToTerminal = false; ///< standard error is a pseudo-terminal
    /// With `errorToTerminal`: the columns the terminal reports; 0 reports none.
    unsigned short terminalColumns = 0;
    /// Standard output goes to this file (e.g. /dev/full) instead of `ToolResult::out`.
    std::string outputFile;
    /// Standard output is a pipe whose reading end is closed before the tool starts; SIGPIPE is
    /// ignored, so that writes fail with EPIPE.
    bool outputReaderGone = false;
    /// When not 0: the largest file the tool may write (RLIMIT_FSIZE), with SIGXFSZ ignored, as
    /// when the disk fills.
    std::size_t fileSizeLimit = 0;
    int umask = -1;         ///< the tool's umask; -1 keeps ours
    unsigned timeLimit = 0; ///< when not 0: seconds until SIGALRM ends the tool
};

/// Runs the tool with `arguments` (argv[1] on) and waits for it.
ToolResult runTool(const std::vector<std::string>& arguments, const ToolOptions& options = {});

/// The tshost of this build.
std::string toolPath();
/// The folder of the bundled printer example.
std::string exampleDirectory();
/// The contents of the file at `path`; throws when it cannot be read.
std::string readFile(const std::string& path);
/// Whether a file exists at `path`.
bool fileExists(const std::string& path);
/// The names in `folder`, sorted.
std::vector<std::string> listFolder(const std::string& folder);

} // namespace ToolTest
