#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tshost::Support {

/// A cases file that cannot be read: "NAME:LINE:COLUMN: ..." or "cannot read 'NAME': ...".
class CsvError : public std::runtime_error {
public:
    explicit CsvError(const std::string& message);
    ~CsvError() override;
};

/// Reads CSV (RFC 4180) one record at a time, so memory does not grow with the number of rows,
/// nor beyond the limits below with the length of one.
///
/// Fields are separated by commas; a field in double quotes may hold commas, line breaks and
/// doubled quotes; records end in CRLF or LF. A quote inside an unquoted field is taken as it
/// stands. Empty lines between records are skipped, and a UTF-8 byte-order mark at the start of
/// the file is dropped. The text must be UTF-8 without zero bytes.
class CsvReader {
public:
    /// The most bytes one field may hold, its quotes undone.
    static constexpr std::size_t kFieldLimit = std::size_t{1} << 20;
    /// The most bytes one record may take in the file, the line breaks inside its quoted fields
    /// counted, its own line end not.
    static constexpr std::size_t kRecordLimit = std::size_t{4} << 20;
    /// The most fields one record may hold.
    static constexpr std::size_t kFieldCountLimit = 10000;

    /// Reads from `file`, which stays the caller's; `name` names it in messages.
    CsvReader(std::FILE* file, std::string name);
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    /// Reads the next record into `fields` (UTF-8); answers false at the end of the input.
    /// Throws CsvError as "NAME:LINE:COLUMN: ..." (the column in bytes) for invalid UTF-8, a
    /// zero byte, a UTF-16 byte-order mark, a broken or unclosed quoted field (naming where it
    /// opened and where reading stopped) or a limit passed, and "cannot read 'NAME': ..." when
    /// reading fails.
    bool next(std::vector<std::string>& fields);
    /// The line, counted from 1, on which the record read last begins.
    std::size_t recordLine() const { return recordLine_; }
    /// The line ending of the first record: "\r\n" or "\n".
    const std::string& lineEnding() const { return lineEnding_; }

private:
    /// Why reading a physical line stopped before its line end.
    enum class Cut { None, ZeroByte, Limit };

    struct Record;

    bool startRecord();
    void scanLine(Record& record);
    void continueQuoted(Record& record);
    void append(Record& record, char c, std::size_t index) const;
    void endField(Record& record, std::size_t index) const;
    bool readLine(std::size_t allowance);
    bool fill();
    void checkStart();
    void checkText(std::size_t allowance, bool whole);
    std::string position(std::size_t line, std::size_t index) const;
    [[noreturn]] void fail(const std::string& at, const std::string& problem) const;
    [[noreturn]] void failLongRow(std::size_t index) const;

    std::FILE* file_;
    std::string name_;
    std::vector<char> chunk_;
    std::size_t chunkNext_ = 0;
    std::size_t chunkEnd_ = 0;
    bool atEnd_ = false;
    std::string line_;   ///< the physical line without its ending
    std::string ending_; ///< "\r\n", "\n", or empty for a last line without one
    Cut cut_ = Cut::None;
    std::size_t lineNumber_ = 0;
    std::size_t columnShift_ = 0; ///< bytes dropped at the first line's start (the byte-order mark)
    std::size_t recordLine_ = 0;
    std::string lineEnding_ = "\n";
    std::u16string scratch_;
};

/// A warning for a header row of one column that holds semicolons, as spreadsheets write CSV in
/// locales whose decimal mark is a comma: the reader separates fields by commas only. Empty for
/// any other header. `name` names the file.
std::string semicolonWarning(const std::vector<std::string>& header, const std::string& name);

} // namespace Tshost::Support
