/*
 * Walks the text once with a single index: the outer loop makes records, the next one fields, and
 * a field is read either quoted or unquoted. Both branches stop just behind the field, so the same
 * code then decides between comma, line end and error.
 */
#include "CsvTable.h"

#include <stdexcept>

namespace ToolTest {

std::vector<CsvRecord> parseCsv(const std::string& text) {
    std::vector<CsvRecord> records;
    std::size_t i = 0;
    // A final line break starts no further record, but a blank line gives one with a single empty
    // field.
    while (i < text.size()) {
        CsvRecord record;
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= text.size())
                        throw std::runtime_error("CSV: quote not closed");
                    if (text[i] == '"') {
                        // A doubled quote stands for one, so "a""b" in quotes gives a"b.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
                       text.compare(i, 2, "\r\n") != 0) {
                    if (text[i] == '"')
                        throw std::runtime_error("CSV: quote inside an unquoted field");
                    field += text[i++];
                }
            }
            record.push_back(std::move(field));
            // A comma promises another field: "a," gives two, the second empty.
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (i >= text.size())
                break;
            if (text.compare(i, 2, "\r\n") == 0) {
                i += 2;
                break;
            }
            if (text[i] == '\n') {
                ++i;
                break;
            }
            throw std::runtime_error("CSV: text after a closing quote at byte " +
                                     std::to_string(i));
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace ToolTest
