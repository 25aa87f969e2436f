#include "support/JsonWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using Tshost::Support::JsonWriter;

TEST(JsonWriter, IndentsLinesAndKeepsOneLineContainersWhole) {
    JsonWriter json;
    json.beginObject();
    json.key("name");
    json.string("x");
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.key("rows");
    json.beginArray();
    for (int i = 0; i < 2; ++i) {
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("n");
        json.number(i);
        json.key("list");
        json.beginArray(); // inside a one-line container, so on the same line
        json.boolean(true);
        json.number(std::uint64_t{18446744073709551615u});
        json.endArray();
        json.key("none");
        json.beginObject();
        json.endObject();
        json.endObject();
    }
    json.endArray();
    json.key("last");
    json.number(std::int64_t{-9223372036854775807 - 1});
    json.endObject();
    EXPECT_EQ(json.text(), "{\n"
                           "  \"name\": \"x\",\n"
                           "  \"empty\": [],\n"
                           "  \"rows\": [\n"
                           "    {\"n\": 0, \"list\": [true, 18446744073709551615], \"none\": {}},\n"
                           "    {\"n\": 1, \"list\": [true, 18446744073709551615], \"none\": {}}\n"
                           "  ],\n"
                           "  \"last\": -9223372036854775808\n"
                           "}\n");
}

TEST(JsonWriter, EscapesControlCharactersAndRepairsInvalidUtf8) {
    JsonWriter json;
    json.beginArray(JsonWriter::Layout::OneLine);
    json.string("q\" b\\ n\n r\r t\t \x01 \x1f \x7f");
    json.string("caf\xC3\xA9 \xFF \xC3");
    json.endArray();
    EXPECT_EQ(json.text(), "[\"q\\\" b\\\\ n\\n r\\r t\\t \\u0001 \\u001f \x7f\", "
                           "\"caf\xC3\xA9 \xEF\xBF\xBD \xEF\xBF\xBD\"]\n");
}

// A member's value keeps its JSON type whatever C++ type it is given as: a string literal would
// otherwise convert to bool before it converted to a string view.
TEST(JsonWriter, MemberWritesEachValueAsItsOwnType) {
    JsonWriter json;
    json.beginObject(JsonWriter::Layout::OneLine);
    const std::string owned = "owned";
    json.member("literal", "text");
    json.member("string", owned);
    json.member("view", std::string_view("view"));
    json.member("flag", false);
    json.member("int", -1);
    json.member("size", std::size_t{42});
    json.member("byte", std::uint8_t{255});
    json.endObject();
    EXPECT_EQ(json.text(), "{\"literal\": \"text\", \"string\": \"owned\", \"view\": \"view\", "
                           "\"flag\": false, \"int\": -1, \"size\": 42, \"byte\": 255}\n");
}

} // namespace
