/*
 * Appends JSON to one string as the calls arrive, with a stack of open containers deciding commas,
 * line breaks and indentation. Keys, values and opening brackets first go through beforeValue,
 * which writes the separator. A flag set by key tells the value after it that its place is already
 * prepared.
 */
#include "JsonWriter.h"

#include "ToolVersion.h"
#include "Utf8Text.h"

#include <cstdio>

namespace Tshost::Support {

void JsonWriter::beginDocument(int shapeVersion) {
    beginObject();
    key("toolVersion");
    string(toolVersion());
    key("shapeVersion");
    number(shapeVersion);
}

void JsonWriter::beginObject(Layout layout) {
    open('{', layout);
}

void JsonWriter::endObject() {
    close('}');
}

void JsonWriter::beginArray(Layout layout) {
    open('[', layout);
}

void JsonWriter::endArray() {
    close(']');
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text) {
    beforeValue();
    quoted(text);
}

void JsonWriter::signedNumber(std::int64_t value) {
    beforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::unsignedNumber(std::uint64_t value) {
    beforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
}

// In a Lines object the second key gets a comma, a line feed and the indent; its value then only
// clears the flag.
void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty())
        return;
    Level& level = levels_.back();
    const bool first = level.empty;
    level.empty = false;
    if (level.oneLine) {
        if (!first)
            out_ += ", ";
        return;
    }
    if (!first)
        out_ += ',';
    newLine();
}

void JsonWriter::open(char bracket, Layout layout) {
    beforeValue();
    out_ += bracket;
    const bool inOneLine = !levels_.empty() && levels_.back().oneLine;
    levels_.push_back({true, inOneLine || layout == Layout::OneLine});
}

void JsonWriter::close(char bracket) {
    // Needs an open container, since back() on an empty vector is undefined.
    const Level level = levels_.back();
    // Popped before newLine, so the bracket is indented like the line that opened it; an empty
    // container stays `{}` or `[]`.
    levels_.pop_back();
    if (!level.empty && !level.oneLine)
        newLine();
    out_ += bracket;
    if (levels_.empty())
        out_ += '\n';
}

void JsonWriter::newLine() {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
}

void JsonWriter::quoted(std::string_view text) {
    out_ += '"';
    for (const char c : repairUtf8(text)) {
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out_ += escape;
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
}

} // namespace Tshost::Support
