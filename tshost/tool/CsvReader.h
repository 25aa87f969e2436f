#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace Tshost {

/// Reads CSV (RFC 4180) one record at a time, so memory does not grow with the number of rows.
///
/// Fields are separated by commas; a field in double quotes may hold commas, line breaks and
/// doubled quotes; records end in CRLF or LF. A quote inside an unquoted field is taken as it
/// stands. Empty lines between records are skipped, and a UTF-8 byte-order mark at the start of
/// the file is dropped. The text must be UTF-8.
class CsvReader {
public:
    /// Reads from `file`, which stays the caller's; `name` names it in messages.
    CsvReader(std::FILE* file, std::string name);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    /// Reads the next record into `fields` (UTF-8); answers false at the end of the input.
    /// Throws a failure as "NAME:LINE:COLUMN: ..." (the column in bytes) for invalid UTF-8 or
    /// text after a closing quote, "NAME:LINE: ..." for a quoted field that is never closed, and
    /// "cannot read 'NAME': ..." when reading fails.
    bool next(std::vector<std::string>& fields);
    /// The line, counted from 1, on which the record read last begins.
    std::size_t recordLine() const { return recordLine_; }
    /// The line ending of the first record: "\r\n" or "\n".
    const std::string& lineEnding() const { return lineEnding_; }

private:
    bool readLine();
    [[noreturn]] void fail(std::size_t column, const std::string& problem) const;

    std::FILE* file_;
    std::string name_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::string line_;   ///< the physical line without its ending
    std::string ending_; ///< "\r\n", "\n", or empty for a last line without one
    std::size_t lineNumber_ = 0;
    std::size_t columnShift_ = 0; ///< bytes dropped at the line's start (the byte-order mark)
    std::size_t recordLine_ = 0;
    std::string lineEnding_ = "\n";
    std::u16string scratch_;
};

} // namespace Tshost
