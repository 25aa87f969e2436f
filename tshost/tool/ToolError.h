#pragma once

#include <stdexcept>
#include <string>

namespace Tshost {

/// The exit status of the tool.
enum class ExitStatus : int {
    Success = 0,
    Failure = 1, ///< the plug-in cannot be loaded, a file cannot be read or written, bad data
    Usage = 2,   ///< the command line is wrong
};

/// An error that ends the command: its one-line message and the exit status it gives.
class ToolError : public std::runtime_error {
public:
    ToolError(ExitStatus status, const std::string& message);
    ~ToolError() override;

    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

/// An error in the command line (exit status 2).
ToolError usageError(const std::string& message);

/// Any other error (exit status 1).
ToolError failure(const std::string& message);

} // namespace Tshost
