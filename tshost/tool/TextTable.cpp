/*
 * Lays out rows of text in aligned columns. The constructor stores the headings as the first row,
 * addRow appends, and render measures the rows before it writes them.
 */
#include "TextTable.h"

#include "support/Utf8Text.h"

#include <algorithm>
#include <utility>

Tshost::TextTable::TextTable(std::vector<Column> columns) : columns_(std::move(columns)) {
    std::vector<std::string> headings;
    for (const Column& column : columns_)
        headings.push_back(column.heading);
    rows_.push_back(std::move(headings));
}

void Tshost::TextTable::addRow(std::vector<std::string> cells) {
    // Missing cells become empty and surplus ones are dropped, so render can index columns_ and
    // widths by cell.
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

std::string Tshost::TextTable::render() const {
    std::vector<std::size_t> widths(columns_.size(), 0);
    for (const auto& row : rows_) {
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Support::codePointCount(row[i]));
    }
    std::string out;
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Counted in code points, not bytes: "é" takes two bytes but one place.
            const std::size_t padding = widths[i] - Support::codePointCount(row[i]);
            if (i > 0)
                line += "  ";
            if (columns_[i].align == Align::Right)
                line.append(padding, ' ');
            line += row[i];
            if (columns_[i].align == Align::Left)
                line.append(padding, ' ');
        }
        // For a line of spaces only, npos + 1 is 0 and the whole line goes.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}
