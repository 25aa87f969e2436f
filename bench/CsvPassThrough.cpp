// The floor of `tshost batch` without any plug-in: reads a cases file and writes it back with
// tshost's own CSV reader and writer, each row with one more column per question id given,
// holding the state 1 that ConstantEvidencePlugin.so answers. Its output is that of
// `tshost batch --plugin ConstantEvidencePlugin.so` byte for byte.
//
//   csv_pass_through CASES.csv OUT.csv QUESTION_ID...

#include "support/CsvReader.h"
#include "support/CsvWriter.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: csv_pass_through CASES.csv OUT.csv QUESTION_ID...\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr) {
        std::fprintf(stderr, "csv_pass_through: cannot open the files\n");
        return 1;
    }
    try {
        Tshost::Support::CsvReader reader(in, argv[1]);
        std::vector<std::string> fields;
        if (!reader.next(fields))
            throw std::runtime_error("no header row");
        Tshost::Support::CsvWriter writer(out, reader.lineEnding());
        const std::vector<std::string> questions(argv + 3, argv + argc);
        fields.insert(fields.end(), questions.begin(), questions.end());
        writer.write(fields);
        while (reader.next(fields)) {
            fields.insert(fields.end(), questions.size(), "1");
            writer.write(fields);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "csv_pass_through: %s\n", e.what());
        return 1;
    }
    return std::fclose(out) == 0 && std::fclose(in) == 0 ? 0 : 1;
}
