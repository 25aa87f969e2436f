/*
 * Builds the errors that end a command; usageError and failure differ only in the exit status they
 * attach to the message.
 */
#include "ToolError.h"

Tshost::ToolError::ToolError(ExitStatus status, const std::string& message)
    : std::runtime_error(message), status_(status) {}

Tshost::ToolError::~ToolError() = default;

Tshost::ToolError Tshost::usageError(const std::string& message) {
    return ToolError(ExitStatus::Usage, message);
}

Tshost::ToolError Tshost::failure(const std::string& message) {
    return ToolError(ExitStatus::Failure, message);
}
