// The cases file that batch cannot read: hostile input stops at its first bad byte or at a
// documented limit, in bounded memory, and leaves no output; a broken quote is named where its
// field opened and where reading could not go on.

#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

using ToolTest::runTool;

constexpr std::size_t kMiB = std::size_t{1} << 20;
// The limits the README and the help give.
constexpr std::size_t kFieldLimit = kMiB;
constexpr std::size_t kRowLimit = 4 * kMiB;
constexpr std::size_t kFieldCountLimit = 10000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kSanitizerFactor = 4; // shadow memory and the quarantine of freed blocks
#else
constexpr std::size_t kSanitizerFactor = 1;
#endif
// Generous for a reader that holds one row, and far below what reading one of these files
// whole would take. The figure includes this test's own memory when it starts the tool (a
// forked child's peak begins at its parent's), which the files below are written not to grow.
constexpr std::size_t kMemoryBound = 64 * kMiB * kSanitizerFactor;

std::string exampleModel() {
    return ToolTest::exampleDirectory() + "/printer.net";
}

// A file of `head`, then `unit` `repeats` times, then `tail`, written piece by piece; with
// `size` set, it is then made that long, the rest a hole that reads as zero bytes.
struct Content {
    std::string head;
    std::string unit;
    std::size_t repeats = 0;
    std::string tail;
    std::uintmax_t size = 0;
};

void writeContent(const std::string& path, const Content& content) {
    {
        std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
        out << content.head;
        for (std::size_t i = 0; i < content.repeats; ++i)
            out << content.unit;
        out << content.tail;
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
    if (content.size != 0)
        std::filesystem::resize_file(std::filesystem::u8path(path), content.size);
}

// Bytes that no text holds, the same on every run.
std::string noise(std::size_t size) {
    std::mt19937 generator(28);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string at(std::size_t line, std::size_t column) {
    return std::to_string(line) + ":" + std::to_string(column);
}

TEST(CasesFile, HostileFilesStopAtTheirFirstBadByteOrALimitInBoundedMemoryAndWriteNothing) {
    const std::string zeroByte = ": a zero byte, which UTF-8 text does not hold";
    const std::string longField =
        " is longer than 1 MiB, the limit of a field; reading stopped at ";
    const std::string longRow =
        ": row that begins here is longer than 4 MiB, the limit of a row; reading stopped at ";
    const struct {
        const char* name;
        Content content;
        std::string message;
    } files[] = {
        {"zero bytes only", {"", std::string(4096, '\0'), 1024, "", 0}, "cases.csv:1:1" + zeroByte},
        {"a zero byte in a row after good ones",
         {"ProductClass,EventId\nLX-200,1001\nMF-5", "", 0, std::string(1, '\0') + "00,1\n", 0},
         "cases.csv:3:5" + zeroByte},
        {"a 2 GiB sparse file behind a header and a row",
         {"ProductClass\nLX-200\n", "", 0, "", std::uintmax_t{2} << 30},
         "cases.csv:3:1" + zeroByte},
        {"one endless quoted field",
         {"ProductClass,EventData\nLX-200,\"", std::string(1024, 'a'), 16 * 1024, "", 0},
         "cases.csv:2:8: quoted field opened here" + longField + at(2, 9 + kFieldLimit)},
        // The field holds the line break of line 2, then 1,024 bytes a line: with the letters
        // of line 2 + kFieldLimit / 1,024 it is full, and that line's own break is one too many.
        {"one endless quoted field over many lines",
         {"ProductClass\n\"\n", std::string(1023, 'a') + "\n", 16 * 1024, "", 0},
         "cases.csv:2:1: quoted field opened here" + longField + at(2 + kFieldLimit / 1024, 1024)},
        {"one endless unquoted field",
         {"ProductClass\n", std::string(1024, 'x'), 16 * 1024, "", 0},
         "cases.csv:2:1: field that begins here" + longField + at(2, kFieldLimit + 1)},
        {"one endless unquoted row of short fields",
         {"ProductClass,EventData\n", std::string(999, 'a') + ",", 16 * 1024, "", 0},
         "cases.csv:2" + longRow + at(2, kRowLimit + 1)},
        {"one endless row of empty fields",
         {"ProductClass\n", std::string(1024, ','), 16 * 1024, "", 0},
         "cases.csv:2: row that begins here has more than 10,000 fields, the limit of a row; "
         "reading stopped at " +
             at(2, kFieldCountLimit)},
        {"binary garbage: a gzip stream",
         {"\x1F\x8B\x08", noise(64 * 1024), 64, "", 0},
         "cases.csv:1:2: invalid UTF-8"},
        {"binary garbage: an executable",
         {std::string("\x7F"
                      "ELF\x02\x01\x01\x00",
                      8),
          noise(64 * 1024), 64, "", 0},
         "cases.csv:1:8" + zeroByte},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        TestSupport::TempDir folder;
        writeContent(folder.file("cases.csv"), file.content);
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        options.timeLimit = 60; // reading a whole file of these would take far longer

        const auto result =
            runTool({"batch", exampleModel(), "cases.csv", "-o", "out.csv"}, options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "tshost: " + file.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ToolTest::listFolder(folder.path()), std::vector<std::string>{"cases.csv"})
            << "neither the output nor a temporary file";
        if (result.peakMemory) {
            EXPECT_LT(*result.peakMemory, kMemoryBound);
            ::testing::Test::RecordProperty(std::string("peak memory: ") + file.name,
                                            std::to_string(*result.peakMemory / 1024) + " KiB");
        }
    }
}

// Each limit is the most a row may hold: at the limit the row is read, one byte or field more
// is the error.
TEST(CasesFile, AFieldOrARowAtItsLimitIsRead) {
    const std::string atFieldLimit(kFieldLimit, 'f');
    // Four fields one byte short of the field limit, their three commas and one more before an
    // empty fifth field.
    std::string atRowLimit;
    for (int i = 0; i < 4; ++i)
        atRowLimit += std::string(kFieldLimit - 1, 'r') + ",";
    std::string manyNames = "P1";
    for (std::size_t i = 2; i <= kFieldCountLimit; ++i)
        manyNames += ",P" + std::to_string(i);
    const struct {
        const char* name;
        std::string header;
        std::string row;
        std::string written; ///< the row's fields as batch writes them back
    } rows[] = {
        {"a field of the limit", "EventData", atFieldLimit, atFieldLimit},
        {"a quoted field of the limit", "EventData", "\"" + atFieldLimit + "\"", atFieldLimit},
        {"a quoted field of the limit with a line break", "EventData",
         "\"" + atFieldLimit.substr(2) + "\r\n\"", "\"" + atFieldLimit.substr(2) + "\r\n\""},
        {"a row of the limit", "A,B,C,D,E", atRowLimit, atRowLimit},
        {"a row of the most fields", manyNames, std::string(kFieldCountLimit - 1, ','),
         std::string(kFieldCountLimit - 1, ',')},
    };
    ASSERT_EQ(atRowLimit.size(), kRowLimit);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir folder;
        const std::string cases = folder.write("cases.csv", row.header + "\n" + row.row + "\n");
        const std::string output = folder.file("out.csv");
        const auto result = runTool({"batch", exampleModel(), cases, "-o", output, "--quiet"});
        ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 500);
        EXPECT_NE(ToolTest::readFile(output).find("\n" + row.written + ","), std::string::npos)
            << "the row is written back as it was read";
    }
}

TEST(CasesFile, ABrokenQuoteIsNamedWhereItsFieldOpenedAndWhereReadingStopped) {
    const struct {
        const char* name;
        std::string csv;
        std::string message;
    } files[] = {
        // A quote left open swallows the line break and runs into the next row, whose own quote
        // then closes it.
        {"an open quote running into the next row",
         "ProductClass,EventData\nLX-200,\"tray=1,EC=J01,\nMF-500,\"EC=F10,\"\n",
         "cases.csv:2:8: quoted field opened here; unexpected text after its closing quote at 3:9"},
        {"a space after a closing quote", "ProductClass,EventData\nLX-200,\"EC=J01,\" \n",
         "cases.csv:2:8: quoted field opened here; unexpected text after its closing quote at "
         "2:17"},
        {"after a byte-order mark, columns count its bytes", "\xEF\xBB\xBF\"Product\"Class\n",
         "cases.csv:1:4: quoted field opened here; unexpected text after its closing quote at "
         "1:13"},
        {"a CRLF file", "ProductClass,EventData\r\nLX-200,\"a\r\nb\"c\r\n",
         "cases.csv:2:8: quoted field opened here; unexpected text after its closing quote at 3:3"},
        {"an open quote at the end of a file that ends in a line break",
         "ProductClass,EventData\nLX-200,x\nMF-500,\"EC=F10,\nLX-300,y\n",
         "cases.csv:3:8: quoted field opened here is not closed: the file ends at 5:1"},
        {"an open quote at the end of a file without a last line break",
         "ProductClass,EventData\nLX-200,\"EC=J01",
         "cases.csv:2:8: quoted field opened here is not closed: the file ends at 2:15"},
        {"an open quote in the header", "\"ProductClass,EventData\n",
         "cases.csv:1:1: quoted field opened here is not closed: the file ends at 2:1"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        TestSupport::TempDir folder;
        folder.write("cases.csv", file.csv);
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        const auto result = runTool({"batch", exampleModel(), "cases.csv"}, options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "tshost: " + file.message + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// A file that is no CSV at all fails on its header, before the output is made: with -o in a
// folder that does not exist, the error is the cases file's, not the output's.
TEST(CasesFile, AHeaderThatCannotBeReadFailsBeforeTheOutputIsMade) {
    const std::u16string header = u"ProductClass,EventId\r\nLX-200,1001\r\n";
    const struct {
        const char* name;
        std::string csv;
        std::string message;
    } files[] = {
        {"UTF-16, little-endian", TestSupport::utf16FileBytes(header),
         "cases.csv:1:1: a UTF-16 byte-order mark (FF FE, little-endian): a cases file must be "
         "UTF-8; save it as UTF-8"},
        {"UTF-16, big-endian",
         TestSupport::utf16FileBytes(header, TestSupport::ByteOrder::BigEndian),
         "cases.csv:1:1: a UTF-16 byte-order mark (FE FF, big-endian): a cases file must be "
         "UTF-8; save it as UTF-8"},
        {"UTF-16 without a byte-order mark",
         TestSupport::utf16FileBytes(header, TestSupport::ByteOrder::LittleEndian, false),
         "cases.csv:1:2: a zero byte, which UTF-8 text does not hold"},
        {"a header quote left open", "\"ProductClass\nLX-200\n",
         "cases.csv:1:1: quoted field opened here is not closed: the file ends at 3:1"},
        {"nothing", "", "cases.csv: no header row"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        TestSupport::TempDir folder;
        folder.write("cases.csv", file.csv);
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        const auto result =
            runTool({"batch", exampleModel(), "cases.csv", "-o", "missing/out.csv"}, options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "tshost: " + file.message + "\n");
        EXPECT_EQ(ToolTest::listFolder(folder.path()), std::vector<std::string>{"cases.csv"});
    }
}

// A spreadsheet saving CSV with semicolons gives a header of one column: the hint says so, once,
// whether the rows then fail on a comma in their data or are read as one column.
TEST(CasesFile, AHeaderOfOneColumnWithSemicolonsGetsAHintAboutTheSeparator) {
    const std::string hint =
        "tshost: warning: the header is one column that holds ';' (cases.csv, line 1): fields are "
        "separated by commas, not semicolons; save the file with commas between its fields\n";
    const struct {
        const char* name;
        std::string csv;
        int exitCode;
        std::string err;
    } files[] = {
        {"rows of one column", "ProductClass;EventId\nLX-200;1001\nMF-500;1003\n", 0,
         hint + "tshost: warning: no collector takes the parameter 'ProductClass;EventId' "
                "(cases.csv, column 1)\n"
                "tshost: 2 rows read from cases.csv, 2 written to standard output, 2 warnings\n"},
        {"a row with a comma in its data", "ProductClass;EventData\nLX-200;EC=J01,page=3\n", 1,
         hint + "tshost: cases.csv:2: expected 1 fields as in the header, found 2\n"},
        {"a separator line, as some spreadsheets write it first", "sep=;\nLX-200;1001\n", 0,
         hint + "tshost: warning: no collector takes the parameter 'sep=;' (cases.csv, column 1)\n"
                "tshost: 1 row read from cases.csv, 1 written to standard output, 2 warnings\n"},
        {"semicolons in the data of a comma-separated file", "ProductClass,EventData\nLX-200;x,y\n",
         0, "tshost: 1 row read from cases.csv, 1 written to standard output\n"},
        {"a header of one column with no semicolon", "ProductClass\nLX-200;x\n", 0,
         "tshost: 1 row read from cases.csv, 1 written to standard output\n"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        TestSupport::TempDir folder;
        folder.write("cases.csv", file.csv);
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        const auto result = runTool({"batch", exampleModel(), "cases.csv"}, options);
        EXPECT_EQ(result.exitCode, file.exitCode);
        EXPECT_EQ(result.err, file.err);
    }
}

} // namespace
