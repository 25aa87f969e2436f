/*
 * Reads CSV records through a small state machine that works on one physical line at a time. next
 * asks readLine for a line, splits it into fields and fetches more lines while a quoted field is
 * open; readLine strips the line ending and checks the encoding first. The current line, its
 * ending and its number are members that both share, and fail builds its position from them.
 */
#include "CsvReader.h"

#include "ToolError.h"
#include "common/StringFunctions.h"
#include "support/LineReader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

Tshost::CsvReader::CsvReader(std::FILE* file, std::string name)
    : file_(file), name_(std::move(name)) {}

Tshost::CsvReader::~CsvReader() {
    // The line buffer is kept from one readLine to the next and released once here; the file is
    // left open for the caller.
    std::free(buffer_);
}

bool Tshost::CsvReader::next(std::vector<std::string>& fields) {
    fields.clear();
    do {
        if (!readLine())
            return false;
    } while (line_.empty());
    // recordLine_ is still 0 only before the first record. The member starts as "\n", so just the
    // other ending has to be stored.
    if (recordLine_ == 0 && ending_ == "\r\n")
        lineEnding_ = ending_;
    recordLine_ = lineNumber_;

    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    State state = State::FieldStart;
    std::string field;
    std::size_t openedOn = lineNumber_;
    for (;;) {
        for (std::size_t i = 0; i < line_.size(); ++i) {
            const char c = line_[i];
            switch (state) {
            case State::FieldStart:
                if (c == '"') {
                    state = State::Quoted;
                    // Remembered because an unclosed quote is noticed at the end of the input,
                    // possibly many lines further down.
                    openedOn = lineNumber_;
                    break;
                }
                // Falling through lets the first character be handled as unquoted text, so a comma
                // right here ends an empty field: "a,,b" gives "a", "" and "b".
                state = State::Unquoted;
                [[fallthrough]];
            case State::Unquoted:
                if (c == ',') {
                    fields.push_back(std::move(field));
                    field.clear();
                    state = State::FieldStart;
                } else {
                    field += c;
                }
                break;
            case State::Quoted:
                if (c == '"')
                    state = State::AfterQuote;
                else
                    field += c;
                break;
            // A quote seen inside quotes may close the field or be the first of a pair; the next
            // character decides. "x""y" in quotes becomes x"y.
            case State::AfterQuote:
                if (c == '"') {
                    field += '"';
                    state = State::Quoted;
                } else if (c == ',') {
                    fields.push_back(std::move(field));
                    field.clear();
                    state = State::FieldStart;
                } else {
                    fail(i + 1, "unexpected text after a closing quote");
                }
                break;
            }
        }
        // In any other state the line's end also ends the record. After "a," the state is
        // FieldStart, and the push below the loop adds the empty second field.
        if (state != State::Quoted)
            break;
        // The line break lies inside quotes: it belongs to the field, as it stands in the file.
        field += ending_;
        // An empty ending marks a last line without a line break, so there is nothing more to
        // read.
        if (ending_.empty() || !readLine())
            throw failure(name_ + ":" + std::to_string(openedOn) + ": quoted field is not closed");
    }
    fields.push_back(std::move(field));
    return true;
}

bool Tshost::CsvReader::readLine() {
    // Cleared so that a read error is not reported with the reason of an earlier call.
    errno = 0;
    const long long length = Support::readLineBytes(buffer_, capacity_, file_);
    if (length < 0) {
        if (std::ferror(file_))
            throw failure("cannot read '" + name_ + "': " + std::strerror(errno));
        ending_.clear();
        return false;
    }
    ++lineNumber_;
    line_.assign(buffer_, static_cast<std::size_t>(length));
    ending_.clear();
    if (!line_.empty() && line_.back() == '\n') {
        line_.pop_back();
        ending_ = "\n";
        // A carriage return is dropped only directly before the line feed; elsewhere it stays as
        // data.
        if (!line_.empty() && line_.back() == '\r') {
            line_.pop_back();
            ending_ = "\r\n";
        }
    }
    // With the mark dropped, the first byte left is reported as column 4, its place in the file.
    columnShift_ = 0;
    if (lineNumber_ == 1 && line_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        line_.erase(0, 3);
        columnShift_ = 3;
    }
    // Every byte of a multi-byte sequence is 0x80 or above, so checking the physical line checks
    // exactly the bytes that end up in its fields, and the offset gives the column at once.
    std::size_t bad = 0;
    // Only the validity matters here; the converted text in scratch_ is not used.
    if (!Norvik::Text::fromUtf8(line_, scratch_, bad))
        fail(bad + 1, "invalid UTF-8");
    return true;
}

void Tshost::CsvReader::fail(std::size_t column, const std::string& problem) const {
    throw failure(name_ + ":" + std::to_string(lineNumber_) + ":" +
                  std::to_string(column + columnShift_) + ": " + problem);
}
