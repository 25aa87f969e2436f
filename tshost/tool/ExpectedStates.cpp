/*
 * Sorts a cases file's header into expected-state columns and key columns once, at construction,
 * then checks each row's recorded states against the plug-in's answers. The constructor fills the
 * columns that compare walks and the key that rowName prints. compare adds to the counts that
 * summary reports and starts lastRow_ afresh on every call, so a caller must read lastRow before
 * comparing the next row. Fields and states are reached by stored index without a bounds check: a
 * row must be as wide as the header, and the states must follow the order of the questions given
 * to the constructor.
 */
#include "ExpectedStates.h"

#include "common/StringFunctions.h"
#include "mapping/MappingFormat.h"
#include "support/CasesHeader.h"
#include "support/CountText.h"

namespace {

// Whether one of the mapping files whose question is `questionId` is keyed by `parameter`.
bool questionReads(const std::string& questionId, const std::string& parameter) {
    for (const Norvik::Mapping::MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
        if (Norvik::Text::toUtf8(Norvik::Text::fromWide(format.questionId)) != questionId)
            continue;
        for (std::size_t i = 0; i < format.keyCount; ++i) {
            if (Norvik::Text::toUtf8(format.keys[i].parameter) == parameter)
                return true;
        }
    }
    return false;
}

} // namespace

Tshost::ExpectedStates::ExpectedStates(const std::vector<std::string>& header,
                                       const std::vector<Question>& questions)
    : expectation_(header.size(), 0), header_(header) {
    // Each question claims the first unclaimed column with its id. In a header
    // "SourceId,WHAT_EVENT,WHAT_EVENT" one WHAT_EVENT question claims field 1, and field 2 keeps
    // expectation 0.
    for (std::size_t question = 0; question < questions.size(); ++question) {
        for (std::size_t field = 0; field < header.size(); ++field) {
            if (header[field] == questions[question].id && expectation_[field] == 0) {
                expectation_[field] = 1;
                columns_.push_back({field, question, questions[question].id});
                break;
            }
        }
    }
    // Needs the finished columns_, so it must follow the loop above. The break keeps a parameter
    // that two questions read from entering key_ twice.
    for (std::size_t field = 0; field < header.size(); ++field) {
        for (const Column& column : columns_) {
            if (expectation_[field] == 0 && questionReads(column.id, header[field])) {
                key_.push_back(field);
                break;
            }
        }
    }
}

std::string Tshost::ExpectedStates::rowName(const std::string& casesName, std::size_t line,
                                            const std::vector<std::string>& fields) const {
    return Support::rowName(casesName, line, header_, fields, key_);
}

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
        // Compared as text, not as numbers: a recorded "01" differs from state 1, and an empty
        // field differs from every state.
        if (expected == got)
            continue;
        differs = true;
        ++column.differing;
        lastRow_.push_back({column.id, expected, got});
        differences.push_back(rowName(casesName, line, fields) + ": " + column.id + " expected " +
                              (expected.empty() ? "nothing" : expected) + ", got " + got);
    }
    // Counted once per row, however many columns differ; column.differing counts per question
    // instead.
    if (differs)
        ++differingRows_;
}

std::string Tshost::ExpectedStates::summary(const std::string& casesName) const {
    std::string text =
        casesName + ": " + Support::countOf(rows_, "row", "rows") + ", " +
        (differingRows_ == 0 ? std::string("none differs")
                             : Support::countOf(differingRows_, "differs", "differ"));
    text += " (";
    for (std::size_t i = 0; i < columns_.size(); ++i)
        text += (i == 0 ? "" : ", ") + columns_[i].id + " " +
                Support::groupedCount(columns_[i].differing);
    return text + ")";
}
