#pragma once

#include "support/CsvReader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tshost::Support {

/// The header row of a cases file, as every command that reads one takes it: each column names
/// a parameter, and each row after it gives the value of each column's parameter.
class CasesHeader {
public:
    /// One parameter that a row gives: its column and the field's text.
    struct Parameter {
        std::size_t column;
        std::u16string value;
    };

    /// Reads the header row from `reader`; `casesName` names the file in messages. Throws
    /// CsvError for a file without one ("NAME: no header row") and for a column without a name
    /// ("NAME:LINE: column 2 of the header has no parameter name"), besides the reader's own.
    CasesHeader(CsvReader& reader, std::string casesName);

    /// The header's fields as the file holds them.
    const std::vector<std::string>& fields() const { return fields_; }
    /// The parameter each column names.
    const std::vector<std::u16string>& names() const { return names_; }

    /// Takes column `column` as something other than a parameter (a recorded state): rows give
    /// no value for it.
    void exclude(std::size_t column) { excluded_[column] = 1; }
    /// Whether column `column` names a parameter that the rows give.
    bool isParameter(std::size_t column) const { return excluded_[column] == 0; }

    /// The warnings the header itself deserves: a header of one column that holds semicolons,
    /// a parameter named twice.
    std::vector<std::string> warnings() const;

    /// Reads the next row from `reader` into `fields`, and its parameters, in the columns'
    /// order, into `parameters`; answers false at the end of the file. Throws CsvError for a row
    /// whose number of fields is not the header's ("NAME:7: expected 4 fields as in the header,
    /// found 5"), besides the reader's own.
    bool nextRow(CsvReader& reader, std::vector<std::string>& fields,
                 std::vector<Parameter>& parameters) const;

private:
    std::string casesName_;
    std::vector<std::string> fields_;
    std::vector<std::u16string> names_;
    std::vector<char> excluded_;
};

/// The row of `casesName` read at `line`, whose header is `header`, named by the parameters of
/// `keyColumns` in their order: "cases.csv:7 ProductClass=MF-500 EventData="tray=2,EC=J02"" (a
/// value that would not read unambiguously in quotes); "cases.csv:7" when there is no key column.
std::string rowName(const std::string& casesName, std::size_t line,
                    const std::vector<std::string>& header, const std::vector<std::string>& fields,
                    const std::vector<std::size_t>& keyColumns);

} // namespace Tshost::Support
