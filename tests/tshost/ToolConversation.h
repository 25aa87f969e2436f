#pragma once

// The built tshost as a partner in a conversation: a separate process whose standard input is
// written and whose standard output is read while it runs, as an editor talks to a language
// server. runTool (ToolProcess.h) is for a run whose input is known up front.

#include "ToolProcess.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ToolTest {

class ToolConversation {
public:
    /// Starts the tool with `arguments`; `options.program` and `options.workDirectory` apply.
    explicit ToolConversation(const std::vector<std::string>& arguments,
                              const ToolOptions& options = {});
    /// Closes its input, waits a little for it to end, and ends it when it does not.
    ~ToolConversation();
    ToolConversation(const ToolConversation&) = delete;
    ToolConversation& operator=(const ToolConversation&) = delete;

    /// Writes `bytes` to its standard input; false when it no longer reads.
    bool write(const std::string& bytes);
    /// Closes its standard input: it reads the end of its input.
    void closeInput();
    /// Exactly `count` bytes of its standard output, waiting at most `limit` for them; nothing
    /// when they did not come (it ended, or took longer).
    std::optional<std::string> read(std::size_t count, std::chrono::milliseconds limit);
    /// Its standard output up to and including the next `delimiter`, waiting at most `limit`.
    std::optional<std::string> readUntil(const std::string& delimiter,
                                         std::chrono::milliseconds limit);
    /// Waits at most `limit` for it to end and answers its exit status; nothing when it had not
    /// ended (it is ended then).
    std::optional<int> wait(std::chrono::milliseconds limit);
    /// What it wrote to standard error so far.
    std::string errorText() const;

private:
    struct Stream {
        std::string bytes;
        bool ended = false;
    };
    void pump(int which);
    bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& ready);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Stream streams_[2]; ///< standard output, standard error
    std::thread readers_[2];
    struct Handles;
    Handles* handles_;
    std::optional<int> status_;
};

} // namespace ToolTest
