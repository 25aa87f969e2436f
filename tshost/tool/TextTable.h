#pragma once

#include <string>
#include <vector>

namespace Tshost {

/// A table of UTF-8 cells laid out in aligned columns, two spaces apart, headings first.
class TextTable {
public:
    enum class Align { Left, Right };
    struct Column {
        std::string heading;
        Align align;
    };

    explicit TextTable(std::vector<Column> columns);

    /// Adds a row; it must have one cell per column.
    void addRow(std::vector<std::string> cells);
    /// The table, one line per row, each ending in a line feed, no trailing spaces.
    std::string render() const;

private:
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace Tshost
