#include "support/CsvWriter.h"

#include <utility>

Tshost::Support::CsvWriter::CsvWriter(std::FILE* file, std::string lineEnding)
    : file_(file), lineEnding_(std::move(lineEnding)) {}

void Tshost::Support::CsvWriter::write(const std::vector<std::string>& fields) {
    // A record of one empty field would be an empty line, which readers skip.
    if (fields.size() == 1 && fields[0].empty()) {
        std::fputs("\"\"", file_);
    } else {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                std::fputc(',', file_);
            writeField(fields[i]);
        }
    }
    std::fwrite(lineEnding_.data(), 1, lineEnding_.size(), file_);
}

void Tshost::Support::CsvWriter::writeField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        std::fwrite(field.data(), 1, field.size(), file_);
        return;
    }
    std::fputc('"', file_);
    for (const char c : field) {
        if (c == '"')
            std::fputc('"', file_);
        std::fputc(c, file_);
    }
    std::fputc('"', file_);
}
