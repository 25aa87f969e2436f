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
    /// Takes every column of `header` that names one of `questions`.
    ExpectedStates(const std::vector<std::string>& header, const std::vector<Question>& questions);

    /// Whether no column names a question.
    bool empty() const { return columns_.empty(); }
    /// Whether column `field` holds expected states rather than a parameter.
    bool isExpectation(std::size_t field) const { return expectation_[field] != 0; }
    /// Compares the row read at `line` with the plug-in's `states` (in the questions' order) and
    /// appends one "NAME:LINE: ID expected E, got S" for each difference to `differences`.
    void compare(const std::string& casesName, std::size_t line,
                 const std::vector<std::string>& fields, const std::vector<std::int32_t>& states,
                 std::vector<std::string>& differences);
    /// The questions whose states differed in the row that `compare` saw last.
    const std::vector<JunitReport::Failure>& lastRow() const { return lastRow_; }
    /// "NAME: 20 rows, 1 differs (WHAT_PRODUCT 0, WHAT_EVENT 1, WHAT_EEC 0)".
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
    std::size_t rows_ = 0;
    std::size_t differingRows_ = 0;
    std::vector<JunitReport::Failure> lastRow_;
};

} // namespace Tshost
