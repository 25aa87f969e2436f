#include "support/CsvReader.h"

#include "common/StringFunctions.h"
#include "support/CountText.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Large enough that reading costs one call per many rows.
constexpr std::size_t kChunkSize = std::size_t{64} << 10;

std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

Tshost::Support::CsvError::CsvError(const std::string& message) : std::runtime_error(message) {}

Tshost::Support::CsvError::~CsvError() = default;

Tshost::Support::CsvReader::CsvReader(std::FILE* file, std::string name)
    : file_(file), name_(std::move(name)), chunk_(kChunkSize) {}

// The record being read: where the scan of its text stands, the field being read and where it
// begins, and the bytes of the record's lines before the current one.
struct Tshost::Support::CsvReader::Record {
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };

    explicit Record(std::vector<std::string>& into) : fields(into) {}

    std::vector<std::string>& fields;
    State state = State::FieldStart;
    std::string field;
    std::size_t fieldLine = 0;
    std::size_t fieldIndex = 0;
    std::size_t bytes = 0;
};

bool Tshost::Support::CsvReader::next(std::vector<std::string>& fields) {
    fields.clear();
    if (!startRecord())
        return false;
    Record record(fields);
    for (;;) {
        scanLine(record);
        // What stopped the reading of the line comes after every byte the line holds.
        if (cut_ == Cut::ZeroByte)
            fail(position(lineNumber_, line_.size()),
                 "a zero byte, which UTF-8 text does not hold");
        if (cut_ == Cut::Limit)
            failLongRow(line_.size());
        if (record.state != Record::State::Quoted)
            break;
        continueQuoted(record);
    }
    fields.push_back(std::move(record.field));
    return true;
}

// Reads the first line of the next record, past empty lines; answers false at the end of the
// input.
bool Tshost::Support::CsvReader::startRecord() {
    do {
        if (!readLine(kRecordLimit))
            return false;
    } while (line_.empty() && cut_ == Cut::None);
    if (recordLine_ == 0 && ending_ == "\r\n")
        lineEnding_ = ending_;
    recordLine_ = lineNumber_;
    return true;
}

// Reads the fields of line_ into `record`; the last one stays open, since a quoted field may go
// on on the next line.
void Tshost::Support::CsvReader::scanLine(Record& record) {
    using State = Record::State;
    for (std::size_t i = 0; i < line_.size(); ++i) {
        const char c = line_[i];
        switch (record.state) {
        case State::FieldStart:
            record.fieldLine = lineNumber_;
            record.fieldIndex = i;
            if (c == '"') {
                record.state = State::Quoted;
                break;
            }
            record.state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (c == ',')
                endField(record, i);
            else
                append(record, c, i);
            break;
        case State::Quoted:
            if (c == '"')
                record.state = State::AfterQuote;
            else
                append(record, c, i);
            break;
        case State::AfterQuote:
            if (c == '"') {
                record.state = State::Quoted;
                append(record, '"', i);
            } else if (c == ',') {
                endField(record, i);
            } else {
                fail(position(record.fieldLine, record.fieldIndex),
                     "quoted field opened here; unexpected text after its closing quote at " +
                         position(lineNumber_, i));
            }
            break;
        }
    }
}

// The line break after line_ lies inside quotes: it belongs to the field, as it stands in the
// file, and the field goes on on the next line, which the file must have.
void Tshost::Support::CsvReader::continueQuoted(Record& record) {
    record.bytes += line_.size() + ending_.size();
    if (record.bytes > kRecordLimit)
        failLongRow(line_.size());
    for (const char c : ending_)
        append(record, c, line_.size());
    const std::string end =
        ending_.empty() ? position(lineNumber_, line_.size()) : position(lineNumber_ + 1, 0);
    if (ending_.empty() || !readLine(kRecordLimit - record.bytes))
        fail(position(record.fieldLine, record.fieldIndex),
             "quoted field opened here is not closed: the file ends at " + end);
}

// Adds `c`, at `index` of line_, to the field being read.
void Tshost::Support::CsvReader::append(Record& record, char c, std::size_t index) const {
    if (record.field.size() == kFieldLimit)
        fail(position(record.fieldLine, record.fieldIndex),
             std::string(record.state == Record::State::Unquoted ? "field that begins here"
                                                                 : "quoted field opened here") +
                 " is longer than " + mebibytes(kFieldLimit) +
                 ", the limit of a field; reading stopped at " + position(lineNumber_, index));
    record.field += c;
}

// Ends the field being read at the comma at `index` of line_.
void Tshost::Support::CsvReader::endField(Record& record, std::size_t index) const {
    if (record.fields.size() + 1 == kFieldCountLimit)
        fail(std::to_string(recordLine_),
             "row that begins here has more than " + groupedCount(kFieldCountLimit) +
                 " fields, the limit of a row; reading stopped at " + position(lineNumber_, index));
    record.fields.push_back(std::move(record.field));
    record.field.clear();
    record.state = Record::State::FieldStart;
}

bool Tshost::Support::CsvReader::fill() {
    if (atEnd_)
        return false;
    errno = 0;
    chunkNext_ = 0;
    chunkEnd_ = std::fread(chunk_.data(), 1, chunk_.size(), file_);
    if (chunkEnd_ > 0)
        return true;
    if (std::ferror(file_))
        throw CsvError("cannot read '" + name_ + "': " + std::strerror(errno));
    atEnd_ = true;
    return false;
}

// The start of the file says how it is encoded: a UTF-8 byte-order mark is dropped; a UTF-16
// one is named, since the zero bytes or invalid UTF-8 after it would say less.
void Tshost::Support::CsvReader::checkStart() {
    const std::size_t size = chunkEnd_ - chunkNext_;
    const char* start = chunk_.data() + chunkNext_;
    const bool little = size >= 2 && std::memcmp(start, "\xFF\xFE", 2) == 0;
    const bool big = size >= 2 && std::memcmp(start, "\xFE\xFF", 2) == 0;
    if (little || big)
        fail("1:1", std::string("a UTF-16 byte-order mark (") +
                        (little ? "FF FE, little-endian" : "FE FF, big-endian") +
                        "): a cases file must be UTF-8; save it as UTF-8");
    if (size >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0) {
        chunkNext_ += 3;
        columnShift_ = 3;
    }
}

// Reads the next physical line into line_, stopping at a zero byte or once the line holds more
// than `allowance` bytes, so that no input makes it grow beyond the limits.
bool Tshost::Support::CsvReader::readLine(std::size_t allowance) {
    line_.clear();
    ending_.clear();
    cut_ = Cut::None;
    if (chunkNext_ == chunkEnd_ && !fill())
        return false;
    if (lineNumber_ == 0)
        checkStart();
    ++lineNumber_;
    // Room for the allowed bytes, the '\r' of a CRLF and its '\n': a line that fills it without
    // a line end is longer than allowed.
    const std::size_t room = allowance + 2;
    bool whole = false; // the line's every byte was read
    for (;;) {
        if (chunkNext_ == chunkEnd_ && !fill()) {
            whole = true;
            break;
        }
        const char* begin = chunk_.data() + chunkNext_;
        std::size_t length = chunkEnd_ - chunkNext_;
        bool ends = false;
        if (const void* lineFeed = std::memchr(begin, '\n', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - begin) + 1;
            ends = true;
        }
        if (const void* zero = std::memchr(begin, '\0', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(zero) - begin);
            cut_ = Cut::ZeroByte;
            ends = true;
        }
        if (length > room - line_.size()) {
            length = room - line_.size();
            ends = false;
        }
        line_.append(begin, length);
        chunkNext_ += length;
        if (ends) {
            whole = true;
            break;
        }
        if (line_.size() == room)
            break;
    }
    if (cut_ == Cut::None && !line_.empty() && line_.back() == '\n') {
        line_.pop_back();
        ending_ = "\n";
        if (!line_.empty() && line_.back() == '\r') {
            line_.pop_back();
            ending_ = "\r\n";
        }
    }
    if (line_.size() > allowance)
        cut_ = Cut::Limit;
    checkText(allowance, whole);
    if (cut_ == Cut::Limit)
        line_.resize(allowance);
    return true;
}

// Every byte of a multi-byte sequence is 0x80 or above, so checking the physical line checks
// exactly the bytes that end up in its fields, and the offset gives the column at once. Of a
// line over the limit only the bytes before it count, and where reading stopped inside the line
// a sequence that the stop may have cut short is no error yet.
void Tshost::Support::CsvReader::checkText(std::size_t allowance, bool whole) {
    std::size_t bad = 0;
    if (Norvik::Text::fromUtf8(line_, scratch_, bad))
        return;
    if (cut_ == Cut::Limit && (bad >= allowance || (!whole && bad + 4 > line_.size())))
        return;
    fail(position(lineNumber_, bad), "invalid UTF-8");
}

std::string Tshost::Support::CsvReader::position(std::size_t line, std::size_t index) const {
    return std::to_string(line) + ":" + std::to_string(index + 1 + (line == 1 ? columnShift_ : 0));
}

void Tshost::Support::CsvReader::fail(const std::string& at, const std::string& problem) const {
    throw CsvError(name_ + ":" + at + ": " + problem);
}

void Tshost::Support::CsvReader::failLongRow(std::size_t index) const {
    fail(std::to_string(recordLine_),
         "row that begins here is longer than " + mebibytes(kRecordLimit) +
             ", the limit of a row; reading stopped at " + position(lineNumber_, index));
}

std::string Tshost::Support::semicolonWarning(const std::vector<std::string>& header,
                                              const std::string& name) {
    if (header.size() != 1 || header.front().find(';') == std::string::npos)
        return {};
    return "warning: the header is one column that holds ';' (" + name +
           ", line 1): fields are separated by commas, not semicolons; save the file with commas "
           "between its fields";
}
