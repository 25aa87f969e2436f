/*
 * Talks to a language server from a test. Outgoing messages all pass through sendRaw, and incoming
 * ones through next, which reads a header and then a body of the length it gives. responseTo and
 * notification share kept_: a notification that arrives while a response is awaited is parked
 * there and handed out later. A test calls initialize first and finish last, with one request in
 * flight at a time. matches stands apart and holds an answer against a partial pattern.
 */
#include "LspClient.h"

#include <stdexcept>

namespace ToolTest {

LspClient::LspClient(const std::vector<std::string>& arguments)
    : tool_([&] {
          std::vector<std::string> all = {"lsp"};
          all.insert(all.end(), arguments.begin(), arguments.end());
          return all;
      }()) {}

void LspClient::sendRaw(const std::string& bytes) {
    tool_.write(bytes);
}

void LspClient::sendBody(const std::string& body) {
    // The length counts bytes, not characters, as size() does: the body [1, 2] goes out behind
    // "Content-Length: 6" and an empty line.
    sendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void LspClient::send(const nlohmann::json& message) {
    // dump() throws on strings that are not valid UTF-8, so a deliberately broken message has to
    // go through sendBody.
    sendBody(message.dump());
}

std::optional<nlohmann::json> LspClient::next(std::chrono::milliseconds limit) {
    // The limit is given to the header and then again to the body, so one call can take longer
    // than limit.
    const std::optional<std::string> header = tool_.readUntil("\r\n\r\n", limit);
    if (!header) {
        failure_ = "no message came";
        return std::nullopt;
    }
    constexpr std::string_view kLength = "Content-Length: ";
    if (header->compare(0, kLength.size(), kLength) != 0) {
        failure_ = "not a message header: " + *header;
        return std::nullopt;
    }
    const std::size_t length = std::stoul(header->substr(kLength.size()));
    const std::optional<std::string> body = tool_.read(length, limit);
    if (!body) {
        failure_ = "the message's body did not come";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(*body);
    } catch (const nlohmann::json::parse_error& error) {
        failure_ = std::string("not JSON: ") + error.what();
        return std::nullopt;
    }
}

nlohmann::json LspClient::responseTo(const nlohmann::json& id) {
    for (;;) {
        std::optional<nlohmann::json> message = next();
        if (!message)
            throw std::runtime_error("no response to " + id.dump() + ": " + failure_);
        if (message->contains("method") && !message->contains("id")) {
            kept_.push_back(std::move(*message));
            continue;
        }
        // A missing id reads as null, so asking for null accepts an answer with a null id or with
        // none. Any other id throws: answers have to come in the order of the requests.
        if (message->value("id", nlohmann::json()) == id)
            return *message;
        throw std::runtime_error("a response to another request: " + message->dump());
    }
}

nlohmann::json LspClient::request(const std::string& method, const nlohmann::json& params) {
    const int id = nextId_++;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    return responseTo(id);
}

void LspClient::notify(const std::string& method, const nlohmann::json& params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

nlohmann::json LspClient::notification(const std::string& method, std::chrono::milliseconds limit) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if ((*it)["method"] == method) {
            nlohmann::json found = std::move(*it);
            kept_.erase(it);
            return found;
        }
    }
    for (;;) {
        // Each further message gets the whole limit anew. Whatever is not the wanted notification
        // is parked, a response too, and responseTo does not look in kept_; so call this with no
        // request unanswered.
        std::optional<nlohmann::json> message = next(limit);
        if (!message)
            return nullptr;
        if (message->value("method", "") == method)
            return *message;
        kept_.push_back(std::move(*message));
    }
}

nlohmann::json LspClient::initialize() {
    const nlohmann::json response =
        request("initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", {}}});
    notify("initialized", nlohmann::json::object());
    return response.value("result", nlohmann::json());
}

std::optional<int> LspClient::finish() {
    // request waits for the answer, so exit is not sent before the server has dealt with shutdown.
    request("shutdown", nullptr);
    notify("exit", nullptr);
    return tool_.wait(std::chrono::milliseconds(20000));
}

void LspClient::open(const std::string& uri, const std::string& text, int version) {
    notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", uri}, {"languageId", "xml"}, {"version", version}, {"text", text}}}});
}

bool matches(const nlohmann::json& actual, const nlohmann::json& pattern, std::string& why,
             const std::string& where) {
    // Returns false so that callers can return it directly. The path grows with the recursion: a
    // code of -32600 where -32002 is wanted gives ".error.code: not -32002 (is -32600)".
    const auto fail = [&](const std::string& what) {
        why = (where.empty() ? "the message" : where) + ": " + what + " (is " + actual.dump() + ")";
        return false;
    };
    // Has to come before the general object case, which would demand an object where actual is a
    // string.
    if (pattern.is_object() && pattern.size() == 1 && pattern.contains("$contains")) {
        const std::string wanted = pattern["$contains"].get<std::string>();
        if (!actual.is_string() || actual.get<std::string>().find(wanted) == std::string::npos)
            return fail("does not hold \"" + wanted + "\"");
        return true;
    }
    if (pattern.is_object()) {
        if (!actual.is_object())
            return fail("not an object");
        for (const auto& [name, value] : pattern.items()) {
            const auto found = actual.find(name);
            if (found == actual.end()) {
                if (value.is_null())
                    continue;
                return fail("no member " + name);
            }
            if (!matches(*found, value, why, where + "." + name))
                return false;
        }
        return true;
    }
    if (pattern.is_array()) {
        if (!actual.is_array() || actual.size() != pattern.size())
            return fail("not an array of " + std::to_string(pattern.size()));
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            if (!matches(actual[i], pattern[i], why, where + "[" + std::to_string(i) + "]"))
                return false;
        }
        return true;
    }
    if (actual != pattern)
        return fail("not " + pattern.dump());
    return true;
}

std::string fileUri(const std::string& path) {
    std::string uri = "file://";
    if (!path.empty() && path[0] != '/')
        uri += '/'; // C:/...
    for (const char c : path) {
        if (c == '\\')
            uri += '/';
        else if (c == ' ')
            uri += "%20";
        else
            uri += c;
    }
    return uri;
}

} // namespace ToolTest
