// `tshost lsp` as a client meets it: the protocol's life cycle, diagnostics on the text the
// editor holds, the language features on the broken example, and the errors the protocol
// prescribes for what a client should not send.

#include "LspClient.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using ToolTest::LspClient;

namespace {

const std::string kBroken = std::string(EXAMPLE_DIR) + "/../broken";

// An object with this one member is what matches() takes as a search for text inside a string; it
// serves for messages whose full wording a test does not fix.
json contains(const std::string& text) {
    return {{"$contains", text}};
}

json at(int line, int character) {
    return {{"line", line}, {"character", character}};
}

json textAt(const std::string& uri, int line, int character) {
    return {{"textDocument", {{"uri", uri}}}, {"position", at(line, character)}};
}

void expectMatch(const json& actual, const json& pattern) {
    std::string why;
    EXPECT_TRUE(ToolTest::matches(actual, pattern, why)) << why;
}

// The codes of a publishDiagnostics notification, in order, with the 0-based line of each.
std::vector<std::string> codesOf(const json& published) {
    // A duplicate-key finding on the sixth line gives "duplicate-key@5". The notification has to
    // be there, because operator[] on a const json needs the member to exist; so callers first
    // assert that it is not null.
    std::vector<std::string> codes;
    for (const json& diagnostic : published["params"]["diagnostics"])
        codes.push_back(diagnostic["code"].get<std::string>() + "@" +
                        std::to_string(diagnostic["range"]["start"]["line"].get<int>()));
    return codes;
}

// A server with the broken example's product file open, its first diagnostics read.
class BrokenProducts : public ::testing::Test {
protected:
    // Reading the first diagnostics here takes them out of the way, so the next call of
    // notification in a test gets those for its own change. A failed ASSERT in SetUp keeps the
    // test's body from running on a null notification.
    void SetUp() override {
        client.initialize();
        client.open(uri, ToolTest::readFile(path));
        diagnostics = client.notification("textDocument/publishDiagnostics");
        ASSERT_FALSE(diagnostics.is_null()) << client.failure();
    }

    // Declared before uri, whose initializer uses it. GoogleTest builds a new fixture for each
    // test, so each has a server process of its own.
    const std::string path = kBroken + "/broken_products.xml";
    const std::string uri = ToolTest::fileUri(path);
    LspClient client;
    json diagnostics;
};

} // namespace

TEST(LspLifeCycle, InitializeTellsTheCapabilitiesThatAreServed) {
    LspClient client;
    const json result = client.initialize();
    // change 1 is full synchronisation: a didChange carries the whole text, as the tests below
    // send it. The empty object for completionProvider accepts an object with any members, while
    // the list of code action kinds must hold quickfix and nothing else.
    expectMatch(result, {{"capabilities",
                          {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                           {"hoverProvider", true},
                           {"definitionProvider", true},
                           {"documentSymbolProvider", true},
                           {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
                           {"completionProvider", json::object()},
                           // What it does not serve, it does not claim.
                           {"referencesProvider", nullptr},
                           {"renameProvider", nullptr},
                           {"documentFormattingProvider", nullptr}}},
                         {"serverInfo", {{"name", "tshost"}}}});
    EXPECT_EQ(client.finish(), 0);
}

TEST(LspLifeCycle, TheExitStatusTellsWhetherTheClientShutItDown) {
    struct Row {
        const char* name;
        bool shutdown;
        bool exitMessage; ///< else the input just ends
        int status;
    };
    // The status depends on shutdown alone: 0 once it was requested and 1 if not, whether the
    // process ends by exit or by the end of its input.
    const Row rows[] = {
        {"shutdown then exit", true, true, 0},
        {"exit without shutdown", false, true, 1},
        {"input ends without shutdown", false, false, 1},
        {"shutdown, then the input ends", true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row ends its process and so needs a new server. finish() will not do here, because
        // it sends both shutdown and exit.
        LspClient client;
        client.initialize();
        if (row.shutdown)
            expectMatch(client.request("shutdown", nullptr), {{"result", nullptr}});
        if (row.exitMessage)
            client.notify("exit", nullptr);
        else
            client.tool().closeInput();
        EXPECT_EQ(client.tool().wait(std::chrono::milliseconds(20000)), row.status);
    }
}

TEST(LspLifeCycle, RequestsOutsideTheSessionAreRefusedAsTheProtocolSays) {
    LspClient client;
    // Before initialize: ServerNotInitialized.
    expectMatch(client.request("textDocument/hover", textAt("file:///x_products.xml", 0, 0)),
                {{"error", {{"code", -32002}}}});
    client.initialize();
    expectMatch(client.request("initialize", {{"capabilities", json::object()}}),
                {{"error", {{"code", -32602}}}});
    client.request("shutdown", nullptr);
    // After shutdown: InvalidRequest.
    expectMatch(client.request("textDocument/documentSymbol",
                               {{"textDocument", {{"uri", "file:///x_products.xml"}}}}),
                {{"error", {{"code", -32600}}}});
    // finish() would send a second shutdown, so exit is sent by hand. The refused request in
    // between does not change the status: shutdown came first, hence 0.
    client.notify("exit", nullptr);
    EXPECT_EQ(client.tool().wait(std::chrono::milliseconds(20000)), 0);
}

TEST(LspRobustness, MessagesThatAreNotRequestsGetTheProtocolsErrorsAndTheServerServesOn) {
    struct Row {
        const char* name;
        std::string body;
        json id; ///< the id of the answer
        int code;
    };
    // The answer has a null id where the body does not parse or its id is of no usable type. The
    // body with id 8 does not parse because the byte C3 opens a two-byte UTF-8 sequence and 28
    // cannot continue one. An id that can be read comes back as sent, number or string. The codes
    // are JSON-RPC's: -32700 parse error, -32600 invalid request, -32601 unknown method, -32602
    // invalid parameters.
    const Row rows[] = {
        {"not JSON", "{\"jsonrpc\": \"2.0\", \"id\": 7, \"method\"", nullptr, -32700},
        {"bytes that are not UTF-8",
         "{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"textDocument/hover\",\"params\":\"\xC3\x28\"}",
         nullptr, -32700},
        {"an array", "[1, 2]", nullptr, -32600},
        {"no method", "{\"jsonrpc\":\"2.0\",\"id\":9}", 9, -32600},
        {"an id that is an object", "{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}",
         nullptr, -32600},
        {"an unknown method", "{\"jsonrpc\":\"2.0\",\"id\":\"u\",\"method\":\"tshost/what\"}", "u",
         -32601},
        {"a hover without a position",
         "{\"jsonrpc\":\"2.0\",\"id\":10,\"method\":\"textDocument/hover\",\"params\":"
         "{\"textDocument\":{\"uri\":\"file:///a_products.xml\"}}}",
         10, -32602},
        {"parameters that are no object",
         "{\"jsonrpc\":\"2.0\",\"id\":11,\"method\":\"textDocument/definition\",\"params\":3}", 11,
         -32602},
    };
    // One server takes all the rows, so each row also shows that it still serves after the one
    // before. The bodies go through sendBody, as send() could not write the malformed ones.
    LspClient client;
    client.initialize();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client.sendBody(row.body);
        expectMatch(client.responseTo(row.id),
                    {{"jsonrpc", "2.0"}, {"error", {{"code", row.code}}}});
    }
    // A header block without a length is passed over, and so is a notification it cannot use.
    client.sendRaw("Content-Type: text/plain\r\n\r\n");
    client.notify("textDocument/didChange", {{"textDocument", {{"uri", "file:///nowhere.xml"}}}});
    client.notify("$/cancelRequest", {{"id", 1}});
    EXPECT_EQ(client.finish(), 0);
    EXPECT_NE(client.tool().errorText().find("without a valid Content-Length"), std::string::npos)
        << client.tool().errorText();
}

TEST(LspRobustness, RequestsForADocumentThatIsNotOpenAnswerNothing) {
    LspClient client;
    client.initialize();
    const std::string uri = ToolTest::fileUri(kBroken + "/broken_products.xml");
    // The file exists and the position lies inside the dropped duplicate, where an open document
    // gets both a hover and a definition. The null results therefore come from its not being open:
    // the server answers from the text it was sent, not from the disk.
    expectMatch(client.request("textDocument/hover", textAt(uri, 5, 4)), {{"result", nullptr}});
    expectMatch(client.request("textDocument/definition", textAt(uri, 5, 4)),
                {{"result", nullptr}});
    expectMatch(client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}),
                {{"result", json::array()}});
    EXPECT_EQ(client.finish(), 0);
}

TEST_F(BrokenProducts, DiagnosticsAreChecksFindingsWithTheirKindsRangesAndLinks) {
    // check's findings on the same file (examples/broken/expected.txt), lines counted from 0.
    const std::vector<std::string> expected = {
        "duplicate-key@5",  "case-twin@6",          "state-zero@7",        "state-out-of-range@8",
        "state-missing@9",  "number-format@10",     "key-missing@11",      "key-white-space@12",
        "state-missing@13", "unknown-attribute@13", "answer-look-alike@14"};
    EXPECT_EQ(codesOf(diagnostics), expected);
    const json& list = diagnostics["params"]["diagnostics"];
    ASSERT_EQ(list.size(), expected.size());
    // The dropped duplicate: the whole element, never answered, linked to the entry that wins.
    expectMatch(list[0], {{"range", {{"start", at(5, 2)}, {"end", at(5, 44)}}},
                          {"severity", 2},
                          {"source", "tshost"},
                          {"codeDescription", {{"href", contains("#kind-duplicate-key")}}},
                          {"message", contains("the entry at line 4 wins")},
                          {"tags", {1}},
                          {"relatedInformation",
                           {{{"location", {{"uri", uri}, {"range", {{"start", at(3, 2)}}}}}}}}});
    // The case twin: linked to the class that comes first in table order, line 5.
    expectMatch(list[1],
                {{"tags", {1}},
                 {"relatedInformation", {{{"location", {{"range", {{"start", at(4, 2)}}}}}}}}});
    // A finding on an attribute marks the attribute: state="-5" from column 35 of check's.
    expectMatch(list[3], {{"severity", 1}, {"range", {{"start", at(8, 34)}, {"end", at(8, 44)}}}});
    // A finding that is no entry's fate has no tag.
    expectMatch(list[2], {{"tags", nullptr}, {"relatedInformation", nullptr}});
}

TEST_F(BrokenProducts, HoverSaysWhatThePluginAnswersForTheEntrysKeyInExplainsWords) {
    struct Row {
        const char* name;
        int line;
        json contents;
    };
    const Row rows[] = {
        {"the first LX-200", 3, contains("answered by: line 4: LX-200 state 1")},
        {"the dropped LX-200", 5,
         contains("why: the entry at line 6 has the same key but is dropped: the entry at line 4 "
                  "comes first in the file and wins (state 1, never 3)")},
        {"the shadowed lx-300", 6, contains("never answers: LX-300 at line 5")},
        {"MF-500, state 0", 7, contains("(answer 0: a warning in the host log)")},
        {"the misspelt state, with check's words on the entry", 13,
         contains("check: warning: unknown attribute stat: ignored, the plug-in reads only "
                  "product_class and state (did you mean state?) [unknown-attribute]")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Character 6 lies within the tag name, past the two blanks of indentation; the range that
        // comes back starts where the element does, at character 2.
        expectMatch(client.request("textDocument/hover", textAt(uri, row.line, 6)),
                    {{"result",
                      {{"contents", {{"kind", "plaintext"}, {"value", row.contents}}},
                       {"range", {{"start", at(row.line, 2)}}}}}});
    }
    // Between entries there is nothing to tell.
    expectMatch(client.request("textDocument/hover", textAt(uri, 1, 2)), {{"result", nullptr}});
}

TEST_F(BrokenProducts, DefinitionLeadsFromAnEntryThatNeverAnswersToTheOneThatWins) {
    struct Row {
        const char* name;
        int line;
        json result;
    };
    // A dropped duplicate leads to the entry with the same spelling, a case twin to the one that
    // differs in case. An entry that wins, or has no rival, gets a null result.
    const Row rows[] = {
        {"dropped duplicate",
         5,
         {{"uri", uri}, {"range", {{"start", at(3, 2)}, {"end", at(3, 44)}}}}},
        {"case twin", 6, {{"uri", uri}, {"range", {{"start", at(4, 2)}}}}},
        {"an entry that wins", 3, nullptr},
        {"an entry of its own", 8, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectMatch(client.request("textDocument/definition", textAt(uri, row.line, 10)),
                    {{"result", row.result}});
    }
}

TEST_F(BrokenProducts, CodeActionsAreEditsThatMendWhatCheckFound) {
    // The request names no diagnostics and puts the cursor at character 0, before the element. The
    // server has to look up the findings of that line by itself.
    const auto actionsOn = [&](int line) {
        return client.request("textDocument/codeAction",
                              {{"textDocument", {{"uri", uri}}},
                               {"range", {{"start", at(line, 0)}, {"end", at(line, 0)}}},
                               {"context", {{"diagnostics", json::array()}}}})["result"];
    };
    const auto edit = [&](const json& range, const std::string& text) {
        return json{{"changes", {{uri, {{{"range", range}, {"newText", text}}}}}}};
    };
    struct Row {
        const char* name;
        int line;
        json actions;
    };
    const Row rows[] = {
        {"the dropped duplicate: delete it with its line, or accept it",
         5,
         {{{"title", contains("Delete this duplicate")},
           {"kind", "quickfix"},
           {"diagnostics", {{{"code", "duplicate-key"}}}},
           {"edit", edit({{"start", at(5, 0)}, {"end", at(6, 0)}}, "")}},
          {{"title", contains("Accept duplicate-key")},
           {"edit", edit({{"start", at(5, 2)}, {"end", at(5, 2)}},
                         "<!-- tshost: accept duplicate-key -->\n  ")}}}},
        {"the misspelt state: renamed, both findings acceptable",
         13,
         {{{"title", contains("Accept state-missing")}},
          {{"title", "Rename stat to state"},
           {"edit", edit({{"start", at(13, 33)}, {"end", at(13, 37)}}, "state")}},
          {{"title", contains("Accept unknown-attribute")}}}},
        {"a line without findings", 2, json::array()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectMatch(actionsOn(row.line), row.actions);
    }
}

TEST_F(BrokenProducts, AnAcceptedFindingIsLeftOutAndAChangeIsCheckedAsTyped) {
    // The editor's text, not the file's: an accept comment before MF-500 and the duplicate gone.
    std::string text = ToolTest::readFile(path);
    // This line and the one for MF-500 have to be in the example exactly so. If either is not,
    // find() gives npos and erase or insert throws, which fails the test at once.
    const std::string duplicate = "  <answer product_class=\"LX-200\" state=\"3\"/>\n";
    text.erase(text.find(duplicate), duplicate.size());
    const std::string zero = "  <answer product_class=\"MF-500\" state=\"0\"/>";
    text.insert(text.find(zero), "  <!-- tshost: accept state-zero -->\n");
    // A change without a range replaces the whole text. The version rises from the 1 that open()
    // sent, and the diagnostics must name the new one.
    client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                             {"contentChanges", {{{"text", text}}}}});
    const json changed = client.notification("textDocument/publishDiagnostics");
    ASSERT_FALSE(changed.is_null()) << client.failure();
    EXPECT_EQ(changed["params"]["version"], 2);
    const std::vector<std::string> codes = codesOf(changed);
    const std::vector<std::string> expected = {
        "case-twin@5",      "state-out-of-range@8", "state-missing@9",
        "number-format@10", "key-missing@11",       "key-white-space@12",
        "state-missing@13", "unknown-attribute@13", "answer-look-alike@14"};
    EXPECT_EQ(codes, expected);
    // Closing it clears its diagnostics.
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    // A client shows the last list it was sent, so the server has to publish an empty one for the
    // closed document.
    const json closed = client.notification("textDocument/publishDiagnostics");
    expectMatch(closed, {{"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
    EXPECT_EQ(client.finish(), 0);
}

TEST_F(BrokenProducts, DocumentSymbolsAreTheEntriesByKey) {
    const json symbols =
        client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})["result"];
    ASSERT_EQ(symbols.size(), 11u);
    expectMatch(symbols[0], {{"name", "LX-200"},
                             {"detail", "state 1"},
                             {"kind", 20},
                             {"range", {{"start", at(3, 2)}, {"end", at(3, 44)}}}});
    expectMatch(symbols[2], {{"name", "LX-200"}, {"detail", "state 3, dropped"}});
    expectMatch(symbols[3], {{"name", "lx-300"}, {"detail", "state 3, never answered"}});
}

TEST(LspDiagnostics, RangesCountUtf16CodeUnitsOnLinesWithNonAsciiText) {
    // Ä is two bytes and one unit, € three bytes and one unit, 😀 four bytes and two units: the
    // misspelt attribute starts at unit 32 of its line, byte 38, code point 31.
    const std::string text = "<product_evidence>\n"
                             "  <answer product_class=\"Ä€😀X\" stat=\"1\"/>\n"
                             "</product_evidence>\n";
    TestSupport::TempDir folder;
    // The file is never written. Its name tells the server what kind of document this is, and the
    // text comes with didOpen.
    const std::string uri = ToolTest::fileUri(folder.file("m_products.xml"));
    LspClient client;
    client.initialize();
    client.open(uri, text);
    const json published = client.notification("textDocument/publishDiagnostics");
    ASSERT_FALSE(published.is_null()) << client.failure();
    // Stays null if there is no such diagnostic, and the match below then fails with "not an
    // object".
    json unknown;
    for (const json& diagnostic : published["params"]["diagnostics"]) {
        if (diagnostic["code"] == "unknown-attribute")
            unknown = diagnostic;
    }
    // In UTF-16 units: 2 blanks, 8 for the tag, 15 up to and with the opening quote, 1 + 1 + 2 + 1
    // for the class, then the closing quote and a blank make 32. The attribute with its value has
    // 8 more, hence 40.
    expectMatch(unknown, {{"range", {{"start", at(1, 32)}, {"end", at(1, 40)}}}});
    // The rename replaces exactly the name, counted the same way.
    const json actions = client.request("textDocument/codeAction",
                                        {{"textDocument", {{"uri", uri}}},
                                         {"range", {{"start", at(1, 0)}, {"end", at(1, 0)}}},
                                         {"context", {{"diagnostics", json::array()}}}})["result"];
    // Without this flag the loop would pass when the rename is not offered at all.
    bool renamed = false;
    for (const json& action : actions) {
        if (action["title"] == "Rename stat to state") {
            renamed = true;
            expectMatch(action["edit"]["changes"][uri][0]["range"],
                        {{"start", at(1, 32)}, {"end", at(1, 36)}});
        }
    }
    EXPECT_TRUE(renamed) << actions.dump();
    EXPECT_EQ(client.finish(), 0);
}

TEST(LspDiagnostics, EachKindOfDocumentIsCheckedAsCheckChecksItsFile) {
    TestSupport::TempDir folder;
    // A model beside another model's mapping file and none of its own: check's misnamed-model
    // (by another name, not by case, which a Windows folder does not tell apart).
    TestSupport::TempDir misnamed;
    misnamed.write("other_products.xml", "<product_evidence/>\n");
    const std::string model = misnamed.write("printer.net", "net {}\n");
    const std::string checked = folder.write("a.net", "net {}\n");
    struct Row {
        const char* name;
        std::string file; ///< a mapping file of a.net, written for check to read; or the model
        std::string text;
        std::vector<std::string> codes;
    };
    // A bare & is not well-formed XML, so the events file breaks off on its third line, counted as
    // 2. Anything stray on the protocol's stream would fail that row, since next() wants
    // Content-Length at the very start of what it reads. notes.xml is broken too but yields no
    // finding, because its name makes it no mapping file; the server still publishes an empty list
    // for it.
    const Row rows[] = {
        {"a model whose mapping files are named otherwise",
         model,
         "net {}\n",
         {"misnamed-model@0"}},
        {"an events file with a parse error, whose parse line stays off the protocol",
         folder.file("a_events.xml"),
         "<event_evidence>\n  <answer source_id=\"A\" event_id=\"1\" state=\"1\"/>\n  <answer "
         "source_id=\"B & C\" event_id=\"2\" state=\"2\"/>\n</event_evidence>\n",
         {"parse-error@2", "content-stops-early@2"}},
        {"an extended error code file that is empty",
         folder.file("a_eecs.xml"),
         "",
         {"parse-error@0", "content-stops-early@0"}},
        {"a products file with one of each fate",
         folder.file("a_products.xml"),
         "<product_evidence>\n  <answer product_class=\"A\" state=\"1\"/>\n  <answer "
         "product_class=\"a\" state=\"2\"/>\n  <answer product_class=\"A\" state=\"2\"/>\n"
         "</product_evidence>\n",
         {"case-twin@2", "duplicate-key@3"}},
        {"an XML file that is no mapping file", folder.file("notes.xml"), "<not-closed", {}},
    };
    LspClient client;
    client.initialize();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string uri = ToolTest::fileUri(row.file);
        client.open(uri, row.text);
        const json published = client.notification("textDocument/publishDiagnostics");
        ASSERT_FALSE(published.is_null()) << client.failure();
        EXPECT_EQ(published["params"]["uri"], uri);
        EXPECT_EQ(codesOf(published), row.codes);
        // Only mapping files are held against check. The model of the first row lies in the other
        // folder, and notes.xml is left out by name. The length is tested before size() - 4, which
        // would wrap around for a shorter path.
        if (row.file.compare(0, folder.path().size(), folder.path()) != 0 || row.file.size() < 4 ||
            row.file.substr(row.file.size() - 4) != ".xml" || row.file == folder.file("notes.xml"))
            continue;
        // check on the same text, saved: the same kinds on the same lines.
        folder.write(row.file.substr(folder.path().size() + 1), row.text);
        const ToolTest::ToolResult check =
            ToolTest::runTool({"check", checked, "--format", "json"});
        const json report = json::parse(check.out);
        std::vector<std::string> checkCodes;
        for (const json& finding : report["findings"]) {
            // Files saved by earlier rows are still in the folder and belong to the same model, so
            // this row's findings are picked out by file name.
            if (finding["file"].get<std::string>().find(
                    row.file.substr(folder.path().size() + 1)) == std::string::npos)
                continue;
            const auto line = finding["line"].get<int>();
            checkCodes.push_back(finding["kind"].get<std::string>() + "@" +
                                 std::to_string(line == 0 ? 0 : line - 1));
        }
        EXPECT_EQ(codesOf(published), checkCodes) << check.out;
    }
    EXPECT_EQ(client.finish(), 0);
}

TEST(LspCompletion, AnAnswerElementIsOfferedTheAttributesItLacks) {
    struct Row {
        const char* name;
        std::string text;
        int line;
        int character;
        std::vector<std::string> labels;
    };
    // The texts are unfinished, as they are while someone types. In the first, 2 blanks, 8
    // characters of tag, 13 of attribute and a blank put the cursor at 24, where both missing
    // attributes fit; behind st, at 26, only state does. In the third the quote is still open at
    // 23, and in the last the element is no answer.
    const Row rows[] = {
        {"after the source id",
         "<event_evidence>\n  <answer source_id=\"A\" \n",
         1,
         24,
         {"event_id", "state"}},
        {"a name begun", "<event_evidence>\n  <answer source_id=\"A\" st\n", 1, 26, {"state"}},
        {"inside a value", "<event_evidence>\n  <answer source_id=\"A \n", 1, 23, {}},
        {"in another element", "<event_evidence>\n  <group \n", 1, 9, {}},
    };
    TestSupport::TempDir folder;
    const std::string uri = ToolTest::fileUri(folder.file("c_events.xml"));
    LspClient client;
    client.initialize();
    int version = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one document: the first opens it as version 1 and the later ones replace
        // its text as versions 2, 3 and 4. Diagnostics that arrive before an answer are parked by
        // request() and not read here.
        if (version == 1)
            client.open(uri, row.text, version);
        else
            client.notify("textDocument/didChange",
                          {{"textDocument", {{"uri", uri}, {"version", version}}},
                           {"contentChanges", {{{"text", row.text}}}}});
        ++version;
        const json items = client.request("textDocument/completion",
                                          textAt(uri, row.line, row.character))["result"];
        std::vector<std::string> labels;
        for (const json& item : items)
            labels.push_back(item["label"]);
        EXPECT_EQ(labels, row.labels);
    }
    EXPECT_EQ(client.finish(), 0);
}
