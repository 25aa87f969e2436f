// The fast reading of large messages gives what the JSON library gives, and refuses what it
// refuses.

#include "lsp/MessageParse.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;

namespace {

// A didChange whose text is `text` (as it stands in JSON, escapes and all) repeated to a long
// string.
std::string changeWith(const std::string& text) {
    std::string repeated;
    while (repeated.size() < Tshost::Lsp::kLongString * 2)
        repeated += text;
    return "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{"
           "\"textDocument\":{\"uri\":\"file:///a_products.xml\",\"version\":2},"
           "\"contentChanges\":[{\"text\":\"" +
           repeated + "\"}, {\"text\": \"short\"}]}}";
}

} // namespace

TEST(MessageParse, ALongStringReadsAsTheJsonLibraryReadsIt) {
    const std::string rows[] = {
        "<answer product_class=\\\"LX-200\\\" state=\\\"1\\\"/>\\n",
        "tab\\tcr\\r\\nslash\\/ back\\\\ \\b\\f",
        "\\u00c4 \\u20ac \\ud83d\\ude00 \\u0000 Ä€😀",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        const std::string body = changeWith(row);
        EXPECT_EQ(Tshost::Lsp::parseMessage(body), json::parse(body));
    }
    // A long key stays a key.
    const std::string key(Tshost::Lsp::kLongString + 10, 'k');
    const std::string body = "{\"" + key + "\": 1, \"v\": \"" + key + "\"}";
    EXPECT_EQ(Tshost::Lsp::parseMessage(body), json::parse(body));
}

TEST(MessageParse, ALongStringThatIsNoJsonStringIsRefused) {
    const std::string rows[] = {
        "bad byte \xC3\x28", "overlong \xC0\xAF",  "surrogate \xED\xA0\x80",
        "lone \\udc00 low",  "high \\ud83d alone", "escape \\q",
        "hex \\u12G4",       "control \x01 byte",
    };
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        EXPECT_THROW(Tshost::Lsp::parseMessage(changeWith(row)), json::parse_error);
    }
    std::string unclosed = changeWith("x");
    unclosed.resize(unclosed.find("\"}, {"));
    EXPECT_THROW(Tshost::Lsp::parseMessage(unclosed), json::parse_error);
}
