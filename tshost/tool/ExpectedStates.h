#pragma once

#include "CollectorTree.h"
#include "JunitReport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tshost {

/// The states a cases file records for its rows, in columns named by question id (as a batch
/// writes them), compared with the plug-in's answers row by row.
class ExpectedStates {
public:
    /// Takes every column of `header` that names one of `questions`, and as the rows' key the
    /// columns that name a parameter those questions read.
    ExpectedStates(const std::vector<std::string>& header, const std::vector<Question>& questions);

    /// Whether no column names a question.
    bool empty() const { return columns_.empty(); }
    /// Whether column `field` holds expected states rather than a parameter.
    bool isExpectation(std::size_t field) const { return expectation_[field] != 0; }
    /// The row read at `line` named by its key: "NAME:LINE ProductClass=MF-500 SourceId=ENGINE
    /// EventId=1001"; "NAME:LINE" when no column is part of the key.
    std::string rowName(const std::string& casesName, std::size_t line,
                        const std::vector<std::string>& fields) const;
    /// Compares the row read at `line` with the plug-in's `states` (in the questions' order) and
    /// appends one "ROW: ID expected E, got S" for each difference to `differences`, ROW being
    /// the row's `rowName`.
    void compare(const std::string& casesName, std::size_t line,
                 const std::vector<std::string>& fields, const std::vector<std::int32_t>& states,
                 std::vector<std::string>& differences);
    /// The questions whose states differed in the row that `compare` saw last.
    const std::vector<JunitReport::Failure>& lastRow() const { return lastRow_; }
    /// "NAME: 20 rows, 1 differs (WHAT_PRODUCT 0, WHAT_EVENT 1, WHAT_EEC 0)", the counts with
    /// their thousands apart as on standard error.
    std::string summary(const std::string& casesName) const;
    /// Whether any row differed.
    bool anyDiffers() const { return differingRows_ > 0; }
    /// The rows that differed.
    std::size_t differingRows() const { return differingRows_; }

private:
    struct Column {
        std::size_t field;
        std::size_t question;
        std::string id;
        std::size_t differing = 0;
    };
    std::vector<Column> columns_;
    std::vector<char> expectation_;
    std::vector<std::string> header_;
    std::vector<std::size_t> key_; ///< in the header's order
    std::size_t rows_ = 0;
    std::size_t differingRows_ = 0;
    std::vector<JunitReport::Failure> lastRow_;
};

} // namespace Tshost
