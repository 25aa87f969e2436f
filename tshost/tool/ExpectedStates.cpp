/*
 * Finds the columns of a cases file that record expected states and counts how the plug-in's
 * answers differ from them. The constructor ties header columns to question indexes; compare is
 * then called once per row and updates the totals that summary prints. lastRow holds just the
 * latest row's differences, so it has to be read before the next compare.
 */
#include "ExpectedStates.h"

Tshost::ExpectedStates::ExpectedStates(const std::vector<std::string>& header,
                                       const std::vector<Question>& questions)
    : expectation_(header.size(), 0) {
    for (std::size_t question = 0; question < questions.size(); ++question) {
        for (std::size_t field = 0; field < header.size(); ++field) {
            // A question takes the first free column with its id and stops there, so a repeated
            // column is not compared twice.
            if (header[field] == questions[question].id && expectation_[field] == 0) {
                expectation_[field] = 1;
                columns_.push_back({field, question, questions[question].id});
                break;
            }
        }
    }
}

// Fields and states are indexed by the stored positions without a check: the row needs as many
// fields as the header and the states one entry per question.
void Tshost::ExpectedStates::compare(const std::string& casesName, std::size_t line,
                                     const std::vector<std::string>& fields,
                                     const std::vector<std::int32_t>& states,
                                     std::vector<std::string>& differences) {
    ++rows_;
    lastRow_.clear();
    bool differs = false;
    for (Column& column : columns_) {
        const std::string got = std::to_string(states[column.question]);
        const std::string& expected = fields[column.field];
        // The comparison is textual: "01" or an empty field differs from state 1.
        if (expected == got)
            continue;
        differs = true;
        ++column.differing;
        lastRow_.push_back({column.id, expected, got});
        differences.push_back(casesName + ":" + std::to_string(line) + ": " + column.id +
                              " expected " + (expected.empty() ? "nothing" : expected) + ", got " +
                              got);
    }
    // Counts the row once, however many of its columns differ.
    if (differs)
        ++differingRows_;
}

std::string Tshost::ExpectedStates::summary(const std::string& casesName) const {
    std::string text =
        casesName + ": " + std::to_string(rows_) + (rows_ == 1 ? " row, " : " rows, ") +
        (differingRows_ == 0
             ? std::string("none differs")
             : std::to_string(differingRows_) + (differingRows_ == 1 ? " differs" : " differ"));
    text += " (";
    for (std::size_t i = 0; i < columns_.size(); ++i)
        text += (i == 0 ? "" : ", ") + columns_[i].id + " " + std::to_string(columns_[i].differing);
    return text + ")";
}
