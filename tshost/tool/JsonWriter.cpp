/*
 * Appends JSON to one string, with commas, line breaks and indentation worked out from a stack
 * that has one flag per open container. Each key, value and opening bracket first passes through
 * beforeValue, which decides what must separate it from the text before. The closing calls pop the
 * stack, and closing the outermost container ends the document with a line feed.
 */
#include "JsonWriter.h"

#include "Utf8Text.h"

#include <cstdio>

void Tshost::JsonWriter::beginObject() {
    open('{');
}

void Tshost::JsonWriter::endObject() {
    close('}');
}

void Tshost::JsonWriter::beginArray() {
    open('[');
}

void Tshost::JsonWriter::endArray() {
    close(']');
}

void Tshost::JsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out_ += ": ";
    afterKey_ = true;
}

void Tshost::JsonWriter::string(std::string_view text) {
    beforeValue();
    quoted(text);
}

void Tshost::JsonWriter::number(std::int64_t value) {
    beforeValue();
    out_ += std::to_string(value);
}

void Tshost::JsonWriter::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
}

// A value right after its key stays on the key's line; anything else in a container starts a new
// line, after a comma unless it is the first. For {"a": [1, 2]}, "a" and 1 get only a line break,
// the bracket after "a" gets nothing, and 2 gets a comma and a line break.
void Tshost::JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levelEmpty_.empty())
        return;
    if (!levelEmpty_.back())
        out_ += ',';
    levelEmpty_.back() = false;
    newLine();
}

void Tshost::JsonWriter::open(char bracket) {
    beforeValue();
    out_ += bracket;
    levelEmpty_.push_back(true);
}

// Needs an open container. The level is popped before newLine, so the bracket lines up with the
// line that opened it; an empty container stays on one line as {} or [].
void Tshost::JsonWriter::close(char bracket) {
    const bool empty = levelEmpty_.back();
    levelEmpty_.pop_back();
    if (!empty)
        newLine();
    out_ += bracket;
    if (levelEmpty_.empty())
        out_ += '\n';
}

void Tshost::JsonWriter::newLine() {
    out_ += '\n';
    out_.append(levelEmpty_.size() * 2, ' ');
}

void Tshost::JsonWriter::quoted(std::string_view text) {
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
