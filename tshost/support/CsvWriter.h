#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Tshost::Support {

/// Writes CSV records (RFC 4180): a field is quoted when it holds a comma, a quote or a line
/// break, with its quotes doubled.
class CsvWriter {
public:
    /// Writes to `file`, which stays the caller's, ending each record in `lineEnding`.
    CsvWriter(std::FILE* file, std::string lineEnding);

    /// Writes one record; write errors show in the file's error state.
    void write(const std::vector<std::string>& fields);

private:
    void writeField(const std::string& field);

    std::FILE* file_;
    std::string lineEnding_;
};

} // namespace Tshost::Support
