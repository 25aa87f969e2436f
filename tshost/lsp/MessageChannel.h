#pragma once

// The language server's transport: JSON-RPC messages framed by a Content-Length header, read
// from one descriptor and written to another.

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Tshost::Lsp {

/// The largest message body taken; a longer one is skipped unread, with a line in the log.
constexpr std::size_t kMessageLimit = std::size_t{1} << 30;

class MessageChannel {
public:
    /// Reads from `input` and writes whole messages to descriptor `outputFd`.
    MessageChannel(std::FILE* input, int outputFd);

    /// The next message's body; nothing at the end of the input. A header block without a usable
    /// Content-Length, or one over `kMessageLimit`, is logged to standard error and passed over.
    std::optional<std::string> read();
    /// Writes `body` as one message; safe from any thread. False when the write fails.
    bool write(std::string_view body);

private:
    bool readLine(std::string& line);

    std::FILE* input_;
    int outputFd_;
    std::mutex writing_;
};

} // namespace Tshost::Lsp
