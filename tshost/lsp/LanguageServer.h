#pragma once

// The language server for mapping files: reads the client's messages, keeps the open
// documents' texts, has them checked off this thread and answers from the newest check.

#include "CheckWorker.h"
#include "MessageChannel.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace Tshost::Lsp {

class LanguageServer {
public:
    /// Serves over `channel`; a document is checked once typing has paused for `pause`.
    LanguageServer(MessageChannel& channel, std::chrono::milliseconds pause);

    /// Serves until the client says exit or its input ends; answers the exit status: 0 after a
    /// shutdown request, 1 otherwise.
    int run();

private:
    /// One message; answers the exit status when it ends the session.
    std::optional<int> handle(nlohmann::json& message);
    nlohmann::json request(const std::string& method, const nlohmann::json& params);
    void notification(const std::string& method, nlohmann::json& params);

    void open(nlohmann::json& params);
    void change(nlohmann::json& params);
    void save(const nlohmann::json& params);
    void close(const nlohmann::json& params);
    void publish(const DocumentAnalysis& analysis);

    void send(const nlohmann::json& message);
    void respond(const nlohmann::json& id, nlohmann::json result);
    void fail(const nlohmann::json& id, int code, const std::string& message);

    MessageChannel& channel_;
    std::map<std::string, DocumentText> open_; ///< the texts as the client holds them
    bool initialized_ = false;
    bool shutDown_ = false;
    CheckWorker worker_; // last: its thread calls back into the members above
};

} // namespace Tshost::Lsp
