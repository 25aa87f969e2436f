#pragma once

// A small language client of the tests' own: starts `tshost lsp`, frames messages as the
// protocol does, and tells responses from the server's notifications.

#include "ToolConversation.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ToolTest {

class LspClient {
public:
    /// Starts `tshost lsp` with `arguments` after "lsp".
    explicit LspClient(const std::vector<std::string>& arguments = {"--pause", "0"});

    /// Sends `message` framed.
    void send(const nlohmann::json& message);
    /// Sends `body` framed as it is, JSON or not.
    void sendBody(const std::string& body);
    /// Sends bytes as they are, frame and all.
    void sendRaw(const std::string& bytes);
    /// The next message from the server; nothing when none comes within `limit` or a message is
    /// not framed or not JSON (which `failure` then says).
    std::optional<nlohmann::json> next(std::chrono::milliseconds limit = kPatience);
    /// Sends a request and answers its response; notifications that come first are kept.
    nlohmann::json request(const std::string& method, const nlohmann::json& params);
    /// The response to a message sent with `sendBody` or `sendRaw` that has id `id` (null for
    /// an answer to a message whose id could not be read).
    nlohmann::json responseTo(const nlohmann::json& id);
    /// Sends a notification.
    void notify(const std::string& method, const nlohmann::json& params);
    /// The next notification of `method`, kept ones first; null when none comes.
    nlohmann::json notification(const std::string& method,
                                std::chrono::milliseconds limit = kPatience);
    /// initialize and initialized; answers initialize's result.
    nlohmann::json initialize();
    /// shutdown, exit, and its exit status.
    std::optional<int> finish();
    /// didOpen of `uri` with `text`, version `version`.
    void open(const std::string& uri, const std::string& text, int version = 1);

    ToolConversation& tool() { return tool_; }
    const std::string& failure() const { return failure_; }

    static constexpr std::chrono::milliseconds kPatience{20000};

private:
    ToolConversation tool_;
    int nextId_ = 1;
    std::deque<nlohmann::json> kept_;
    std::string failure_;
};

/// Whether `actual` has what `pattern` asks: every member of a pattern object (a member that
/// is null in the pattern: absent or null), every element of a pattern array in order and no
/// more, equal scalars; a pattern {"$contains": TEXT} matches a string that holds TEXT. When it
/// does not, `why` says where.
bool matches(const nlohmann::json& actual, const nlohmann::json& pattern, std::string& why,
             const std::string& where = "");

/// The file: URI of `path`, as an editor forms it.
std::string fileUri(const std::string& path);

} // namespace ToolTest
