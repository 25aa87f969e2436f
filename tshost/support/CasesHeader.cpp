/*
 * Turns the first record of a cases file into parameter names, and each later record into values
 * tied to their columns. The constructor consumes the header from the reader, so nextRow must be
 * given that same reader to continue with the rows below it. The header's fields, names and
 * exclusion flags run parallel, indexed by column. Excluding a column affects the rows read
 * afterwards, but the column still counts towards the number of fields a row must have.
 */
#include "support/CasesHeader.h"

#include "common/StringFunctions.h"
#include "support/ShownText.h"

#include <utility>

Tshost::Support::CasesHeader::CasesHeader(CsvReader& reader, std::string casesName)
    : casesName_(std::move(casesName)) {
    if (!reader.next(fields_))
        throw CsvError(casesName_ + ": no header row");
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        std::u16string name;
        std::size_t bad = 0;
        Norvik::Text::fromUtf8(fields_[i], name, bad); // the reader let only valid UTF-8 through
        if (name.empty())
            throw CsvError(casesName_ + ":" + std::to_string(reader.recordLine()) + ": column " +
                           std::to_string(i + 1) + " of the header has no parameter name");
        names_.push_back(std::move(name));
    }
    // One flag for each column, none excluded yet; isParameter and exclude index this without a
    // check.
    excluded_.assign(fields_.size(), 0);
}

std::vector<std::string> Tshost::Support::CasesHeader::warnings() const {
    std::vector<std::string> found;
    if (std::string semicolons = semicolonWarning(fields_, casesName_); !semicolons.empty())
        found.push_back(std::move(semicolons));
    // A column that repeats a parameter makes every row mean something other than it seems to.
    for (std::size_t i = 0; i < names_.size(); ++i) {
        for (std::size_t j = i + 1; j < names_.size(); ++j) {
            if (names_[j] == names_[i]) {
                found.push_back("warning: the header names the parameter '" + fields_[i] +
                                "' twice (" + casesName_ + ", columns " + std::to_string(i + 1) +
                                " and " + std::to_string(j + 1) +
                                "): the plug-in keeps the later column's value");
                // Stopping at the nearest repeat keeps the warnings few: a name in columns 1, 2
                // and 3 gives two, 1 with 2 and 2 with 3.
                break;
            }
        }
    }
    return found;
}

bool Tshost::Support::CasesHeader::nextRow(CsvReader& reader, std::vector<std::string>& fields,
                                           std::vector<Parameter>& parameters) const {
    if (!reader.next(fields))
        return false;
    if (fields.size() != names_.size())
        throw CsvError(casesName_ + ":" + std::to_string(reader.recordLine()) + ": expected " +
                       std::to_string(names_.size()) + " fields as in the header, found " +
                       std::to_string(fields.size()));
    // The values' buffers are kept from row to row: a long file costs no allocation a row.
    std::size_t given = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!isParameter(i))
            continue;
        // Grows only past the entries already there. With index 1 of three columns excluded, two
        // entries are filled, whose columns are 0 and 2.
        if (given == parameters.size())
            parameters.push_back({});
        Parameter& parameter = parameters[given++];
        parameter.column = i;
        std::size_t bad = 0;
        Norvik::Text::fromUtf8(fields[i], parameter.value, bad); // valid: the reader checked it
    }
    // Drops entries left over when the caller's vector came in longer than this row needs.
    parameters.resize(given);
    return true;
}

std::string Tshost::Support::rowName(const std::string& casesName, std::size_t line,
                                     const std::vector<std::string>& header,
                                     const std::vector<std::string>& fields,
                                     const std::vector<std::size_t>& keyColumns) {
    std::string name = casesName + ":" + std::to_string(line);
    // Each key column must be a valid index into both header and fields.
    for (const std::size_t column : keyColumns)
        name += " " + header[column] + "=" + shown(Norvik::Text::toUtf16(fields[column]));
    return name;
}
