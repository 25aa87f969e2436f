/*
 * Runs the protocol's message loop: run reads and parses each message, handle checks its form and
 * the server's state, and request or notification carries it out. The texts of the open documents
 * live in open_, which the notifications keep current, handing each new state to the worker.
 * Finished analyses come back through publish as diagnostics, and most requests read the worker's
 * latest one, which can lag behind open_. Requests count after initialize and until shutdown; exit
 * ends the loop.
 */
#include "LanguageServer.h"

#include "AttributeCompletion.h"
#include "CodeActions.h"
#include "Diagnostics.h"
#include "DocumentUri.h"
#include "EntryQueries.h"
#include "MessageParse.h"
#include "ProtocolShapes.h"
#include "support/ToolVersion.h"

#include <iostream>
#include <stdexcept>

namespace Tshost::Lsp {
namespace {

// The protocol's error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
// From the language server protocol; the four codes above it are JSON-RPC's own.
constexpr int kServerNotInitialized = -32002;

// The protocol's sync kind for sending the whole text at each change.
constexpr int kFullSync = 1;

// A request's parameters that do not have the shape its method needs.
struct BadParams : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A request of a method that the server does not have.
struct UnknownMethod : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reference points into `object`, which must outlive its use. The exception becomes an
// invalid-params reply when a request is being served, and a line on standard error for a
// notification.
const nlohmann::json& member(const nlohmann::json& object, const char* name) {
    if (!object.is_object())
        throw BadParams("the parameters are not an object");
    const auto found = object.find(name);
    if (found == object.end())
        throw BadParams(std::string("no \"") + name + "\"");
    return *found;
}

std::string stringMember(const nlohmann::json& object, const char* name) {
    const nlohmann::json& value = member(object, name);
    if (!value.is_string())
        throw BadParams(std::string("\"") + name + "\" is not a string");
    return value.get<std::string>();
}

// The string member `name`, moved out of `object`: a document's text is not copied.
std::string takeString(nlohmann::json& object, const char* name) {
    member(object, name); // its checks
    // Indexing a non-const object inserts a null for a name it lacks, so the check above has to
    // come first.
    nlohmann::json& value = object[name];
    if (!value.is_string())
        throw BadParams(std::string("\"") + name + "\" is not a string");
    // The member must not be read again after this.
    return std::move(value.get_ref<std::string&>());
}

std::string documentUri(const nlohmann::json& params) {
    return stringMember(member(params, "textDocument"), "uri");
}

// A version that is absent, null or not an integer counts as 0.
std::int64_t versionIn(const nlohmann::json& document) {
    const auto version = document.find("version");
    return version != document.end() && version->is_number_integer() ? version->get<std::int64_t>()
                                                                     : 0;
}

// What is announced here has to agree with the methods that request and notification serve. A
// typed space makes the client ask for completions, since attributes follow one.
nlohmann::json capabilities() {
    return {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync",
         {{"openClose", true}, {"change", kFullSync}, {"save", {{"includeText", false}}}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
        {"documentSymbolProvider", true},
        {"completionProvider", {{"triggerCharacters", {" "}}}},
    };
}

// `text` with one incremental change applied: clients that send ranges although the server
// asked for whole texts are served all the same.
void applyChange(std::string& text, const nlohmann::json& change) {
    // Also the shape check for a change that is not an object, which change passes on to here: it
    // ends as BadParams.
    const std::string replacement = stringMember(change, "text");
    const auto range = change.find("range");
    if (range == change.end()) {
        text = replacement;
        return;
    }
    // positionIn reads a member called "position", so each end of the range is wrapped in an
    // object of that form.
    const std::optional<TextPosition> start = positionIn({{"position", member(*range, "start")}});
    const std::optional<TextPosition> end = positionIn({{"position", member(*range, "end")}});
    if (!start || !end)
        throw BadParams("a change's range is not a range");
    // Indexed afresh for each change, because a change's range refers to the text that the
    // previous one left.
    const TextLines lines(text);
    const std::size_t from = lines.offsetOf(*start);
    // An end before the start is raised to the start: offsets 5 and 3 give an empty span at 5, so
    // the replacement is inserted there and the length cannot wrap round.
    const std::size_t to = std::max(from, lines.offsetOf(*end));
    text.replace(from, to - from, replacement);
}

} // namespace

// The worker's callback holds `this` and channel_ is a reference, so the server must stay at its
// address and the channel must outlive it.
LanguageServer::LanguageServer(MessageChannel& channel, std::chrono::milliseconds pause)
    : channel_(channel),
      worker_(
          analyseDocument, [this](const DocumentAnalysis& analysis) { publish(analysis); }, pause) {
}

// Everything that goes to the client passes through here. A failed write is reported and not
// thrown, so the loop carries on until the input ends or exit arrives.
void LanguageServer::send(const nlohmann::json& message) {
    // Text from a file that is not UTF-8 goes out with U+FFFD in place of what cannot be sent.
    if (!channel_.write(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        std::cerr << "tshost lsp: cannot write to the client\n";
}

void LanguageServer::respond(const nlohmann::json& id, nlohmann::json result) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void LanguageServer::fail(const nlohmann::json& id, int code, const std::string& message) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// Called by the worker with a finished analysis. The version tells the client which state of the
// text the findings belong to.
void LanguageServer::publish(const DocumentAnalysis& analysis) {
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params",
           {{"uri", analysis.uri},
            {"version", analysis.version},
            {"diagnostics", diagnosticsOf(analysis)}}}});
}

int LanguageServer::run() {
    while (const std::optional<std::string> body = channel_.read()) {
        nlohmann::json message;
        try {
            message = parseMessage(*body);
        } catch (const nlohmann::json::parse_error& error) {
            // Text that does not parse has no id to quote, so the reply carries null, as JSON-RPC
            // asks; the loop then goes on with the next message.
            fail(nullptr, kParseError, std::string("not JSON: ") + error.what());
            continue;
        }
        if (const std::optional<int> status = handle(message))
            return *status;
    }
    std::cerr << "tshost lsp: the client's input ended"
              << (shutDown_ ? "" : " without a shutdown request") << '\n';
    // The end of input counts like exit: status 0 after a shutdown request, otherwise 1.
    return shutDown_ ? 0 : 1;
}

// Gives the process's exit status for exit and nothing for all other messages, which tells run to
// keep reading. A message with an id is a request and gets one reply; one without is a
// notification and gets none.
std::optional<int> LanguageServer::handle(nlohmann::json& message) {
    const bool isObject = message.is_object();
    const auto id = isObject ? message.find("id") : message.end();
    const bool hasId = isObject && id != message.end();
    const nlohmann::json idValue = hasId ? *id : nlohmann::json(nullptr);
    const auto method = isObject ? message.find("method") : message.end();
    // An id must be a string or an integer; a null or fractional one makes the message invalid.
    if (!isObject || method == message.end() || !method->is_string() ||
        (hasId && !id->is_string() && !id->is_number_integer())) {
        if (isObject && method == message.end() &&
            (message.contains("result") || message.contains("error")))
            return std::nullopt; // a response: the server asks nothing, so it is not waited for
        // The id is echoed when it is of a valid type, so the client can match the error to its
        // request; otherwise null goes out.
        fail(hasId && (id->is_string() || id->is_number_integer()) ? idValue : nullptr,
             kInvalidRequest, "not a JSON-RPC request or notification");
        return std::nullopt;
    }
    const std::string name = method->get<std::string>();
    const auto paramsAt = message.find("params");
    // Missing parameters stand as an empty object, so a handler that needs a member reports it by
    // name. The reference is not const because open and change move the text out of the message.
    nlohmann::json none = nlohmann::json::object();
    nlohmann::json& params = paramsAt == message.end() ? none : *paramsAt;
    if (!hasId) {
        // Tested before the state checks below, so exit is obeyed even before initialize.
        if (name == "exit")
            return shutDown_ ? 0 : 1;
        if (!initialized_ || shutDown_)
            return std::nullopt; // notifications before initialize and after shutdown are dropped
        // A notification may not be answered, so its failure goes to standard error and the server
        // lives on.
        try {
            notification(name, params);
        } catch (const std::exception& error) {
            std::cerr << "tshost lsp: " << name << ": " << error.what() << '\n';
        }
        return std::nullopt;
    }
    if (!initialized_ && name != "initialize") {
        fail(idValue, kServerNotInitialized, "the server has not been initialised");
        return std::nullopt;
    }
    // Refuses a second shutdown too.
    if (shutDown_) {
        fail(idValue, kInvalidRequest, "the server is shut down: only exit is taken");
        return std::nullopt;
    }
    // Both specific types derive from std::runtime_error, so they must be caught before
    // std::exception, or their replies would carry the internal-error code.
    try {
        respond(idValue, request(name, params));
    } catch (const BadParams& error) {
        fail(idValue, kInvalidParams, name + ": " + error.what());
    } catch (const UnknownMethod& error) {
        fail(idValue, kMethodNotFound, error.what());
    } catch (const std::exception& error) {
        fail(idValue, kInternalError, name + ": " + error.what());
    }
    return std::nullopt;
}

// Returns the result, which handle sends; errors leave as exceptions that handle turns into error
// replies. A null result is a valid answer.
nlohmann::json LanguageServer::request(const std::string& method, const nlohmann::json& params) {
    if (method == "initialize") {
        if (initialized_)
            throw BadParams("the server is initialised already");
        initialized_ = true;
        return {{"capabilities", capabilities()},
                {"serverInfo", {{"name", "tshost"}, {"version", Support::toolVersion()}}}};
    }
    if (method == "shutdown") {
        // Sets the flag and nothing more: the loop keeps reading, and the exit that follows picks
        // its status from it.
        shutDown_ = true;
        return nullptr;
    }
    // The methods are grouped by the parameters they need: a document alone, a document and a
    // range, or a document and a position.
    const bool symbols = method == "textDocument/documentSymbol";
    const bool actions = method == "textDocument/codeAction";
    const bool atPosition = method == "textDocument/hover" || method == "textDocument/definition" ||
                            method == "textDocument/completion";
    if (!symbols && !actions && !atPosition)
        throw UnknownMethod("no such method: " + method);
    // The parameters are checked first: a request that lacks them is wrong whatever is open.
    const std::string uri = documentUri(params);
    std::optional<TextPosition> position;
    std::optional<TextPosition> start;
    std::optional<TextPosition> end;
    // The assignment inside the condition runs for the position methods alone; past it, `position`
    // holds a value for each of them.
    if (atPosition && !(position = positionIn(params)))
        throw BadParams("no position");
    if (actions) {
        const nlohmann::json& range = member(params, "range");
        start = positionIn({{"position", member(range, "start")}});
        end = positionIn({{"position", member(range, "end")}});
        if (!start || !end)
            throw BadParams("\"range\" is not a range");
    }
    // A document that is not open is no error to the client: it gets the method's empty result, a
    // list or null, and standard error gets a note.
    const auto document = open_.find(uri);
    if (document == open_.end()) {
        std::cerr << "tshost lsp: " << method << " for a document that is not open: " << uri
                  << '\n';
        return symbols || actions || method == "textDocument/completion" ? nlohmann::json::array()
                                                                         : nlohmann::json(nullptr);
    }
    if (method == "textDocument/completion") {
        // On the text as it stands: the check may not have reached what is being typed.
        Norvik::Mapping::MappingKind kind = Norvik::Mapping::MappingKind::Product;
        // roleOf also sets `kind`, which decides the attributes to offer; files of other roles get
        // no completions.
        if (roleOf(filePathOf(uri).value_or(""), kind) != DocumentRole::Mapping)
            return nlohmann::json::array();
        return attributeCompletions(document->second.text, kind, *position);
    }
    // May be null when there is no analysis yet, or belong to an older version than open_ holds.
    // Outline, hover and definition accept an older one.
    const std::shared_ptr<const DocumentAnalysis> analysis = worker_.latest(uri);
    if (symbols)
        return analysis ? documentSymbolsOf(*analysis) : nlohmann::json::array();
    if (actions) {
        // Edits are made for the text that was checked: for an older one they would land wrong.
        if (!analysis || analysis->version != document->second.version)
            return nlohmann::json::array();
        // Just the lines of the range are passed on; its columns play no part.
        return codeActionsOf(*analysis, start->line, end->line);
    }
    if (!analysis)
        return nullptr;
    return method == "textDocument/hover" ? hoverOf(*analysis, *position)
                                          : definitionOf(*analysis, *position);
}

void LanguageServer::notification(const std::string& method, nlohmann::json& params) {
    if (method == "textDocument/didOpen")
        open(params);
    else if (method == "textDocument/didChange")
        change(params);
    else if (method == "textDocument/didSave")
        save(params);
    else if (method == "textDocument/didClose")
        close(params);
    // Any other notification (initialized, $/cancelRequest, settings) asks nothing of it.
}

void LanguageServer::open(nlohmann::json& params) {
    member(params, "textDocument");
    nlohmann::json& item = params["textDocument"];
    // Braced initialisers run from left to right, so the URI and version are read before the text
    // is moved out of the message.
    DocumentText document{stringMember(item, "uri"), versionIn(item), takeString(item, "text")};
    // One copy stays in open_ as the base for later changes and the other moves to the worker.
    // Opening a URI again replaces its entry.
    open_[document.uri] = document;
    worker_.submit(std::move(document));
}

void LanguageServer::change(nlohmann::json& params) {
    const std::string uri = documentUri(params);
    const auto document = open_.find(uri);
    if (document == open_.end())
        throw BadParams("a change to a document that is not open: " + uri);
    member(params, "contentChanges");
    nlohmann::json& changes = params["contentChanges"];
    if (!changes.is_array())
        throw BadParams("\"contentChanges\" is not an array");
    // A whole text replaces what came before it; a change with a range edits the text so far.
    std::optional<std::string> text;
    // Changes apply in array order. If a whole text is followed by a change with a range, the
    // range counts in the new text, not in the stored one.
    for (nlohmann::json& each : changes) {
        if (each.is_object() && !each.contains("range")) {
            text = takeString(each, "text");
            continue;
        }
        // The stored text is copied for the first ranged change, and not at all when a whole text
        // came before it.
        if (!text)
            text = document->second.text;
        applyChange(*text, each);
    }
    // Stored after the whole array has been applied: if the third of three changes throws, open_
    // keeps its text and version and nothing is submitted.
    if (text)
        document->second.text = std::move(*text);
    document->second.version = versionIn(member(params, "textDocument"));
    // Not moved, since open_ needs the text for the next change.
    worker_.submit(document->second);
}

void LanguageServer::save(const nlohmann::json& params) {
    const std::string uri = documentUri(params);
    const auto document = open_.find(uri);
    if (document == open_.end())
        return;
    // The server asks for saves without text, but takes it from a client that sends it. The
    // version stays as it was.
    if (const auto text = params.find("text"); text != params.end() && text->is_string())
        document->second.text = text->get<std::string>();
    // A model file's findings come from the folder, which a save may change.
    worker_.submit(document->second);
}

void LanguageServer::close(const nlohmann::json& params) {
    const std::string uri = documentUri(params);
    open_.erase(uri);
    worker_.forget(uri);
    // Diagnostics stay on show at the client until replaced, so an empty list clears them.
    send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", nlohmann::json::array()}}}});
}

} // namespace Tshost::Lsp
