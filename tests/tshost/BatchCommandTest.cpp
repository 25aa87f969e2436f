// `tshost batch`: CSV in, CSV out, one plug-in instance, nothing written half.

#include "CsvTable.h"
#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"
#include "support/ParseLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using ToolTest::CsvRecord;
using ToolTest::parseCsv;
using ToolTest::runTool;

// The order matters: these names are appended to the input header to form the expected output
// header, and each row's last three fields are compared with the states in the order in which `run
// --json` lists its questions.
const std::vector<std::string> kQuestionIds = {"WHAT_PRODUCT", "WHAT_EVENT", "WHAT_EEC"};

std::string exampleModel() {
    return ToolTest::exampleDirectory() + "/printer.net";
}

// Expects text whose lines end in a bare LF. A CR LF already present would become CR CR LF when
// the ending is CR LF, because only the '\n' is replaced.
std::string withLineEnding(const std::string& text, const std::string& ending) {
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += ending;
        else
            out += c;
    }
    return out;
}

// Checks only what stands before each LF: a lone CR passes, and so does text without any line
// feed. The test for i == 0 keeps text[i - 1] from reading before the start.
bool everyLineFeedEndsCrLf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return true;
}

// The states `tshost run --json` gives for one case: the reference for batch.
std::vector<std::string> statesFromRun(const std::string& model, const CsvRecord& header,
                                       const CsvRecord& row) {
    std::vector<std::string> arguments{"run", model, "--json"};
    // Builds arguments such as ProductClass=LX-200. The row needs at least as many fields as the
    // header, since row[i] is not range-checked.
    for (std::size_t i = 0; i < header.size(); ++i)
        arguments.push_back(header[i] + "=" + row[i]);
    const auto result = runTool(arguments);
    // Throws because the fatal ASSERT_ macros of GoogleTest work only in functions returning void.
    // GoogleTest reports the exception as a failure of the calling test.
    if (result.exitCode != 0)
        throw std::runtime_error("run failed: " + result.err);
    const auto document = ToolTest::JsonValue::parse(result.out);
    std::vector<std::string> states;
    // The cast to int makes to_string give "3", the form a CSV field has; a floating-point value
    // would give "3.000000" and never match.
    for (const auto& question : document["questions"].asArray())
        states.push_back(std::to_string(static_cast<int>(question["state"].asNumber())));
    return states;
}

// The expected states are not written down here but taken from a separate `run` for each case, so
// an edit to the example's mappings needs no change to them. The row count and the warnings,
// however, are fixed below and follow cases.csv.
TEST(BatchCommand, ReplaysTheExampleCasesAsRunDoesThemOneByOne) {
    const std::string cases = ToolTest::readFile(ToolTest::exampleDirectory() + "/cases.csv");
    // Declaring the loop variable as std::string turns each literal into a string, so the
    // comparisons with "\n" below compare contents and not pointers.
    for (const std::string ending : {"\n", "\r\n"}) {
        SCOPED_TRACE(ending == "\n" ? "LF" : "CRLF");
        TestSupport::TempDir folder;
        const std::string input = withLineEnding(cases, ending);
        folder.write("cases.csv", input);
        ToolTest::ToolOptions options;
        // Running inside the folder lets the tool be given the bare name cases.csv, so the
        // expected messages need no temporary path.
        options.workDirectory = folder.path();
        const auto result = runTool({"batch", exampleModel(), "cases.csv"}, options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Line 11 is the spooler's heartbeat, whose mapping entry has the reserved answer 0; line
        // 15's code has no comma after it.
        EXPECT_EQ(result.err, "cases.csv:11: warning: Answer 0 is associated with a "
                              "sourceid/eventid pair, but 0 is reserved for no event!\n"
                              "cases.csv:15: warning: EventData holds \"EC=J01\" with no comma "
                              "after the code: the code is then empty (write \"EC=J01,\")\n"
                              "tshost: 20 rows read from cases.csv, 20 written to standard "
                              "output, 2 warnings\n");
        if (ending == "\n")
            EXPECT_EQ(result.out.find('\r'), std::string::npos);
        else
            EXPECT_TRUE(everyLineFeedEndsCrLf(result.out));

        // Parses the converted text, not the original: a line break inside a quoted field was
        // converted too, and the output must repeat the field as the tool received it.
        const auto in = parseCsv(input);
        const auto out = parseCsv(result.out);
        ASSERT_EQ(in.size(), 21u) << "the example holds a header and twenty cases";
        ASSERT_EQ(out.size(), in.size());
        CsvRecord header = in[0];
        header.insert(header.end(), kQuestionIds.begin(), kQuestionIds.end());
        EXPECT_EQ(out[0], header);
        const std::size_t width = in[0].size();
        for (std::size_t row = 1; row < in.size(); ++row) {
            SCOPED_TRACE("case " + std::to_string(row));
            // Has to be fatal: with a shorter row, the iterator computed next would run past the
            // end of the record.
            ASSERT_EQ(out[row].size(), width + kQuestionIds.size());
            // Fields before this point are the input's columns passed through unchanged; the three
            // from here on are the answers.
            const auto split = std::next(out[row].begin(), static_cast<std::ptrdiff_t>(width));
            EXPECT_EQ(CsvRecord(out[row].begin(), split), in[row]);
            EXPECT_EQ(CsvRecord(split, out[row].end()),
                      statesFromRun(exampleModel(), in[0], in[row]));
        }
    }
}

TEST(BatchCommand, ReadsQuotedFieldsBlankLinesAndAByteOrderMark) {
    TestSupport::TempDir folder;
    // Counted in lines of the file, the blank line is 3, the MF-500 record covers 4 and 5, the row
    // of empty fields is 6 and lx-200 is 7, which is the line the warning below must name. The
    // blank line is no row while ",," is one, hence 4 rows.
    const std::string cases =
        folder.write("cases.csv", "\xEF\xBB\xBFProductClass,EventId,EventData\r\n"
                                  "LX-300,1001,\"tray=1,EC=J03,note=\"\"a,b\"\"\"\r\n"
                                  "\r\n"
                                  "\"MF-500\",\"1003\",\"line one\r\nEC=F10,\"\r\n"
                                  ",,\r\n"
                                  "lx-200,\"\",EC=J01");
    const auto toStdout = runTool({"batch", exampleModel(), cases});
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.err, cases +
                                ":7: warning: EventData holds \"EC=J01\" with no comma after "
                                "the code: the code is then empty (write \"EC=J01,\")\n"
                                "tshost: 4 rows read from " +
                                cases + ", 4 written to standard output, 1 warning\n");
    // The last input row has no line ending, so this also shows that the tool ends that row
    // itself, in the header's style.
    EXPECT_TRUE(everyLineFeedEndsCrLf(toStdout.out)) << "the header's line ending is kept";
    // The byte-order mark is not part of the first column's name, and doubled quotes come back as
    // single ones. The last row still gets product state 1 in spite of its lower case, but code
    // state 0, because its code lacks the comma.
    const std::vector<CsvRecord> expected = {
        {"ProductClass", "EventId", "EventData", "WHAT_PRODUCT", "WHAT_EVENT", "WHAT_EEC"},
        {"LX-300", "1001", "tray=1,EC=J03,note=\"a,b\"", "2", "0", "3"},
        {"MF-500", "1003", "line one\r\nEC=F10,", "4", "0", "5"},
        {"", "", "", "0", "0", "0"},
        {"lx-200", "", "EC=J01", "1", "0", "0"},
    };
    EXPECT_EQ(parseCsv(toStdout.out), expected);

    const std::string output = folder.file("out.csv");
    // The same batch written to a file must give the same bytes as on standard output, which
    // itself stays empty.
    const auto toFile = runTool({"batch", exampleModel(), cases, "-o", output});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ToolTest::readFile(output), toStdout.out);
}

TEST(BatchCommand, ReadsStandardInputForDash) {
    ToolTest::ToolOptions options;
    // Only the product is given, so the event and code questions answer 0 for lack of parameters;
    // "none" matches no product and gets 0 there as well.
    options.input = "ProductClass\nLX-300C\nnone\n";
    const auto result = runTool({"batch", exampleModel(), "-"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\n"
                          "LX-300C,3,0,0\n"
                          "none,0,0,0\n");
}

// Cases without a single row: the output is the header line alone, ended as a line.
TEST(BatchCommand, AHeaderAloneGivesAHeaderLine) {
    // The output takes over the header's line ending, or LF when the header has none. In the last
    // entry the literal is split after \xBF because a hex escape takes in every hex digit that
    // follows, and the E of EventId is one.
    const struct {
        const char* name;
        std::string csv;
        std::string out;
    } rows[] = {
        {"no line end", "ProductClass", "ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\n"},
        {"a line feed", "ProductClass\n", "ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\n"},
        {"CR LF", "ProductClass\r\n", "ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\r\n"},
        {"a byte-order mark, no line end",
         "\xEF\xBB\xBF"
         "EventId",
         "EventId,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir folder;
        const std::string cases = folder.write("cases.csv", row.csv);
        const auto toStdout = runTool({"batch", exampleModel(), cases});
        ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
        EXPECT_EQ(toStdout.out, row.out);
        const auto toFile = runTool({"batch", exampleModel(), cases, "-o", folder.file("out.csv")});
        ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
        EXPECT_EQ(ToolTest::readFile(folder.file("out.csv")), row.out);
    }
}

TEST(BatchCommand, BadInputFailsNamingItsLineAndWritesNothing) {
    const struct {
        const char* name;
        std::string csv;
        std::string message;
    } cases[] = {
        {"too many fields", "ProductClass,EventId\nLX-200,1\nLX-300,2,3\n",
         "cases.csv:3: expected 2 fields as in the header, found 3"},
        {"too few fields after a field over two lines",
         "ProductClass,EventData\n\"LX\n200\",1\nLX-300\n",
         "cases.csv:4: expected 2 fields as in the header, found 1"},
        {"quoted field not closed", "ProductClass,EventData\nLX-200,\"EC=J01,\nLX-300,x\n",
         "cases.csv:2:8: quoted field opened here is not closed: the file ends at 4:1"},
        {"text after a closing quote", "ProductClass,EventData\n\"LX\"-200,x\n",
         "cases.csv:2:1: quoted field opened here; unexpected text after its closing quote at "
         "2:5"},
        {"invalid UTF-8 in a row", "ProductClass,EventData\nLX-200,x\nok,caf\xC3\n",
         "cases.csv:3:7: invalid UTF-8"},
        {"invalid UTF-8 in the header", "ProductClass,\xFF\n", "cases.csv:1:14: invalid UTF-8"},
        {"a byte that cannot start a sequence, continuation bytes after",
         "ProductClass\n\x80\x90\x80\x80\n", "cases.csv:2:1: invalid UTF-8"},
        {"a five-byte form", "ProductClass\n\xF8\x88\x80\x80\x80\n",
         "cases.csv:2:1: invalid UTF-8"},
        // Columns count the bytes of the line as it stands in the file, a byte-order mark too.
        {"invalid UTF-8 after a byte-order mark", "\xEF\xBB\xBFProductClass,\xFF\n",
         "cases.csv:1:17: invalid UTF-8"},
        {"invalid UTF-8 on the line after a byte-order mark", "\xEF\xBB\xBFProductClass\nA\xC3\n",
         "cases.csv:2:2: invalid UTF-8"},
        {"a header column without a name", "ProductClass,,EventId\n",
         "cases.csv:1: column 2 of the header has no parameter name"},
        {"no header at all", "", "cases.csv: no header row"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        TestSupport::TempDir folder;
        folder.write("cases.csv", bad.csv);
        // An output file from before, so that the checks below can tell an untouched file from one
        // that was emptied, replaced or removed.
        folder.write("out.csv", "earlier result\n");
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();

        const auto toFile =
            runTool({"batch", exampleModel(), "cases.csv", "-o", "out.csv"}, options);
        EXPECT_EQ(toFile.exitCode, 1);
        // An exact match: the error is the only line, with neither warnings nor the closing count
        // of rows beside it.
        EXPECT_EQ(toFile.err, "tshost: " + bad.message + "\n");
        EXPECT_EQ(toFile.out, "");
        EXPECT_EQ(ToolTest::readFile(folder.file("out.csv")), "earlier result\n");
        EXPECT_EQ(ToolTest::listFolder(folder.path()),
                  (std::vector<std::string>{"cases.csv", "out.csv"}))
            << "no temporary file is left behind";

        const auto toStdout = runTool({"batch", exampleModel(), "cases.csv"}, options);
        EXPECT_EQ(toStdout.exitCode, 1);
        EXPECT_EQ(toStdout.err, "tshost: " + bad.message + "\n");
        EXPECT_EQ(toStdout.out, "") << "not even the rows before the bad one";
    }
}

TEST(BatchCommand, ParseLinesOfABrokenMappingGoToStandardError) {
    TestSupport::TempDir folder;
    // The model is empty and has only a product mapping beside it. The event and code questions
    // then answer 0 without a message of their own, which the count of two lines below relies on.
    const std::string model = folder.write("m.net", "");
    // The second answer element is never closed. The entry read before the error stays in force,
    // so A gives 1 while B gives 0, and the batch still succeeds.
    folder.write("m_products.xml", "<product_evidence>\n"
                                   "  <answer product_class=\"A\" state=\"1\"/>\n"
                                   "  <answer product_class=\"B\" state=\"2\"\n");
    const std::string cases = folder.write("cases.csv", "ProductClass\nA\nB\nA\n");
    const auto result = runTool({"batch", model, cases});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(parseCsv(result.out),
              (std::vector<CsvRecord>{{"ProductClass", "WHAT_PRODUCT", "WHAT_EVENT", "WHAT_EEC"},
                                      {"A", "1", "0", "0"},
                                      {"B", "0", "0", "0"},
                                      {"A", "1", "0", "0"}}));
    // One plug-in instance serves every row, so the broken file is read, and reported, once,
    // named by the file.
    const std::vector<std::string> lines = Tshost::Support::splitLines(result.err);
    // Fatal because front() and back() need a line to refer to. The two lines are the parse error
    // and the closing count, which does not list the parse error as a warning.
    ASSERT_EQ(lines.size(), 2u) << result.err;
    EXPECT_EQ(lines.back(), "tshost: 3 rows read from " + cases + ", 3 written to standard output");
    const std::string named = folder.file("m_products.xml") + ":";
    // rfind with position 0 tests whether the line starts with the file's name. It must hold
    // before the next line cuts that prefix off, since the remainder is what readParseLine has to
    // recognise.
    ASSERT_EQ(lines.front().rfind(named, 0), 0u) << result.err;
    EXPECT_TRUE(Tshost::Support::readParseLine(lines.front().substr(named.size()))) << result.err;
}

TEST(BatchCommand, KeepsAColumnNoCollectorTakesAndWarnsAboutItOnce) {
    TestSupport::TempDir folder;
    folder.write("cases.csv", "CaseId,ProductClass\n1,LX-200\n2,MF-500F\n3,x\n");
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    const auto result = runTool({"batch", exampleModel(), "cases.csv"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The warning concerns a column, so it comes once for three rows, names no line, and counts as
    // 1 in the closing line. CaseId itself is still passed through to the output.
    EXPECT_EQ(result.err, "tshost: warning: no collector takes the parameter 'CaseId' "
                          "(cases.csv, column 1)\n"
                          "tshost: 3 rows read from cases.csv, 3 written to standard output, 1 "
                          "warning\n");
    EXPECT_EQ(result.out, "CaseId,ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\n"
                          "1,LX-200,1,0,0\n"
                          "2,MF-500F,5,0,0\n"
                          "3,x,0,0,0\n");
}

TEST(BatchCommand, ShowsProgressOnlyWhenStandardErrorIsATerminal) {
    std::string cases = "ProductClass,SourceId,EventId,EventData\n";
    // Neither kind of row gives a warning, as one code has its comma and the other row has no
    // code. Standard error can therefore be compared whole, and 3,000 is large enough to show the
    // thousands separator.
    for (int i = 0; i < 3000; ++i)
        cases += i % 2 == 0 ? "LX-200,ENGINE,1001,\"EC=J02,\"\n" : "MF-500,ENGINE,1003,x\n";
    TestSupport::TempDir folder;
    const std::string input = folder.write("cases.csv", cases);

    const auto piped = runTool({"batch", exampleModel(), input});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err,
              "tshost: 3,000 rows read from " + input + ", 3,000 written to standard output\n");
    const auto rows = parseCsv(piped.out);
    ASSERT_EQ(rows.size(), 3001u);
    // Record 0 is the header, so record 1 comes from i = 0, the even kind, and record 2 from i =
    // 1.
    EXPECT_EQ(rows[1], (CsvRecord{"LX-200", "ENGINE", "1001", "EC=J02,", "1", "1", "2"}));
    EXPECT_EQ(rows[2], (CsvRecord{"MF-500", "ENGINE", "1003", "x", "4", "3", "0"}));

#if defined(_WIN32)
    // The skip comes after the piped half, so that part is still checked on Windows.
    GTEST_SKIP() << "no pseudo-terminal to give the tool on Windows";
#else
    ToolTest::ToolOptions options;
    options.errorToTerminal = true;
    const auto onTerminal = runTool({"batch", exampleModel(), input}, options);
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.err;
    // The total is known for a regular file: rows done of it, and the share.
    EXPECT_NE(onTerminal.err.find(" of 3,000 rows ("), std::string::npos) << onTerminal.err;
    EXPECT_EQ(onTerminal.out, piped.out) << "the progress line never reaches the CSV";
#endif
}

// Ten rows that each give two warnings of two kinds (the answer-0 event, EventData without a
// comma): of each kind the first few are shown, the rest summed up, and the closing line counts
// them all.
TEST(BatchCommand, ShowsAFewWarningsOfEachKindAndSumsUpTheRest) {
    std::string cases = "SourceId,EventId,EventData\n";
    for (int i = 0; i < 10; ++i)
        cases += "SPOOLER,99,EC=J01\n";
    TestSupport::TempDir folder;
    folder.write("cases.csv", cases);
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    // The two texts are used both for the lines of single rows and for the summaries, which repeat
    // the first message of a kind without its file and line.
    const std::string answerZero = "warning: Answer 0 is associated with a sourceid/eventid pair, "
                                   "but 0 is reserved for no event!";
    const std::string noComma = "warning: EventData holds \"EC=J01\" with no comma after the "
                                "code: the code is then empty (write \"EC=J01,\")";
    auto rowLines = [&](int rows) {
        std::string text;
        for (int line = 2; line < 2 + rows; ++line)
            text += "cases.csv:" + std::to_string(line) + ": " + noComma + "\n" +
                    "cases.csv:" + std::to_string(line) + ": " + answerZero + "\n";
        return text;
    };
    // Ten rows with two warnings each make 20. A limit of 3 applies to each kind: 6 are shown, 7
    // of each kind are summed up, and 14 are not shown. A limit of 10 is just reached, so no
    // summary follows. Zero changes the summary's wording, as there is no earlier line for "more
    // like it" to refer to, and --quiet drops the closing line too.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string err;
    } runs[] = {
        {"three of each by default",
         {},
         rowLines(3) + "tshost: and 7 more like it: " + noComma + "\n" +
             "tshost: and 7 more like it: " + answerZero + "\n" +
             "tshost: 10 rows read from cases.csv, 10 written to standard output, 20 warnings "
             "(14 not shown)\n"},
        {"one of each",
         {"--max-warnings", "1"},
         rowLines(1) + "tshost: and 9 more like it: " + noComma + "\n" +
             "tshost: and 9 more like it: " + answerZero + "\n" +
             "tshost: 10 rows read from cases.csv, 10 written to standard output, 20 warnings "
             "(18 not shown)\n"},
        {"none shown, each kind still named",
         {"--max-warnings=0"},
         "tshost: 10 warnings like this not shown: " + noComma + "\n" +
             "tshost: 10 warnings like this not shown: " + answerZero + "\n" +
             "tshost: 10 rows read from cases.csv, 10 written to standard output, 20 warnings "
             "(20 not shown)\n"},
        {"all of them",
         {"--max-warnings", "10"},
         rowLines(10) +
             "tshost: 10 rows read from cases.csv, 10 written to standard output, 20 warnings\n"},
        {"quiet", {"--quiet"}, ""},
    };
    std::string expectedCsv;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        std::vector<std::string> arguments{"batch", exampleModel(), "cases.csv"};
        arguments.insert(arguments.end(), run.options.begin(), run.options.end());
        const auto result = runTool(arguments, options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, run.err);
        // The first run's CSV becomes the reference for the runs after it.
        if (expectedCsv.empty())
            expectedCsv = result.out;
        EXPECT_EQ(result.out, expectedCsv) << "the CSV does not depend on what is shown";
    }
    // Nothing but a plain count is accepted: an empty value, a sign or a trailing letter is a
    // usage error with exit code 2, unlike the 1 given for bad input data.
    for (const char* bad : {"", "x", "-1", "3k"}) {
        const auto result =
            runTool({"batch", exampleModel(), "cases.csv", "--max-warnings", bad}, options);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("option '--max-warnings' needs a number of warnings, not '" +
                                  std::string(bad) + "'"),
                  std::string::npos)
            << result.err;
    }
}

#if !defined(_WIN32) // a pseudo-terminal
// A warning on every row, all of them shown: each takes the progress line away, but it comes back
// only when its next drawing is due, ten times a second at most, not after every warning.
TEST(BatchCommand, ProgressLineIsRedrawnTenTimesASecondAtMostWhateverTheWarnings) {
    std::string cases = "ProductClass,EventData\n";
    for (int i = 0; i < 3000; ++i)
        cases += "LX-200,EC=J01\n";
    TestSupport::TempDir folder;
    const std::string input = folder.write("cases.csv", cases);
    ToolTest::ToolOptions options;
    options.errorToTerminal = true;
    // Timed around the whole process, so the elapsed time is at least as long as the span in which
    // the tool could draw.
    const auto started = std::chrono::steady_clock::now();
    const auto result =
        runTool({"batch", exampleModel(), input, "--max-warnings", "5000", "-o", "-"}, options);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::size_t drawings = 0;
    std::size_t warnings = 0;
    // The condition both moves to the next match and tests it; ++at then steps past its first
    // character so that it is not found again.
    for (std::size_t at = 0; (at = result.err.find(" of 3,000 rows (", at)) != std::string::npos;
         ++at)
        ++drawings;
    // A summary line would contain this text as well. The limit of 5000 lies above the 3000
    // warnings, so no summary is printed and each match belongs to one row.
    for (std::size_t at = 0; (at = result.err.find("warning: EventData", at)) != std::string::npos;
         ++at)
        ++warnings;
    EXPECT_EQ(warnings, 3000u);
    EXPECT_GE(drawings, 1u);
    // One drawing for each full 100 ms, plus two to spare for the first drawing and the fraction
    // that the division drops. A run of 350 ms may draw 3 + 2 = 5 times, while redrawing after
    // every warning would come to thousands.
    EXPECT_LE(drawings, 2 + static_cast<std::size_t>(elapsed.count() / 100)) << elapsed.count();
}

// Each log line finds the progress line cleared, and the count drawn after it goes on from there.
TEST(BatchCommand, ProgressLineAdvancesAndGivesWayToEachLogLine) {
    constexpr int kRows = 2000;
    constexpr int kEvery = 100; // rows between two answer-0 warnings
    std::string cases = "SourceId,EventId\n";
    // The warnings fall on i = 50, 150, up to 1950, which makes 20. Rows without a warning lie
    // before the first and after the last, so the progress line has room to advance between them.
    for (int i = 0; i < kRows; ++i)
        cases += i % kEvery == kEvery / 2 ? "SPOOLER,99\n" : "ENGINE,1001\n";
    TestSupport::TempDir folder;
    const std::string input = folder.write("cases.csv", cases);
    ToolTest::ToolOptions options;
    options.errorToTerminal = true;
    // Every warning shown, so that each one meets the progress line.
    const auto result = runTool({"batch", exampleModel(), input, "--max-warnings", "100"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& err = result.err;

    // A carriage return followed by the terminal sequence that erases to the end of the line.
    const std::string clear = "\r\x1b[K";
    // The colon keeps the closing line out of the search, because there the path is followed by a
    // comma.
    const std::string logLine = input + ":";
    std::size_t logLines = 0;
    for (std::size_t at = err.find(logLine); at != std::string::npos;
         at = err.find(logLine, at + 1)) {
        ++logLines;
        // Right after the cleared progress line, or after the line before it when the progress
        // line was not drawn again in between.
        ASSERT_GE(at, clear.size());
        // The second alternative also holds on a terminal, where a line ends in CR LF and LF is
        // still the last character.
        EXPECT_TRUE(err.substr(at - clear.size(), clear.size()) == clear || err[at - 1] == '\n')
            << "log line " << logLines << " follows the progress line uncleared";
    }
    EXPECT_EQ(logLines, static_cast<std::size_t>(kRows / kEvery));

    // The counts drawn, "1,234 of 2,000 rows", without their thousands separators.
    std::vector<long> drawn;
    // Matches only a drawn progress line: the closing line's "tshost: " comes after a line feed or
    // the K of the clearing sequence, never directly after a carriage return.
    const std::string progress = "\rtshost: ";
    for (std::size_t at = err.find(progress); at != std::string::npos;
         at = err.find(progress, at + 1)) {
        std::string digits;
        // Reads up to the space before "of" and leaves the commas out, so "1,234 of 2,000" gives
        // 1234.
        for (std::size_t i = at + progress.size(); i < err.size() && err[i] != ' '; ++i) {
            if (err[i] != ',')
                digits += err[i];
        }
        drawn.push_back(std::stol(digits));
    }
    ASSERT_FALSE(drawn.empty());
    // Strictly increasing: the line may not be drawn twice with the same count, even when a
    // warning has taken it away in between.
    for (std::size_t i = 1; i < drawn.size(); ++i)
        EXPECT_LT(drawn[i - 1], drawn[i]);
    // An upper bound and not an equality, since the tool may finish before another drawing is due.
    // With the increasing order above, it bounds the earlier counts too.
    EXPECT_LE(drawn.back(), kRows);
    // Cleared, or not drawn again after the last warning, before the closing line, which ends
    // standard error (the terminal ends its lines in CR LF).
    const std::string closing = "tshost: 2,000 rows read from " + input +
                                ", 2,000 written to standard output, 20 warnings\r\n";
    // Guards the subtractions below, which are unsigned and would wrap around on a shorter text.
    ASSERT_GE(err.size(), clear.size() + closing.size());
    EXPECT_EQ(err.substr(err.size() - closing.size()), closing);
    const std::size_t at = err.size() - closing.size();
    EXPECT_TRUE(err.substr(at - clear.size(), clear.size()) == clear || err[at - 1] == '\n')
        << "the closing line follows the progress line uncleared";
}
#endif

#if !defined(_WIN32) // the umask and POSIX file modes
TEST(BatchCommand, OutputFileGetsTheModeOfANewFileUnderTheUmask) {
    // The modes are 0666 without the umask's bits: 022 leaves 0644, 027 leaves 0640 and 002 leaves
    // 0664. A file created by mkstemp and merely renamed would stay at 0600 and match none of
    // them.
    const struct {
        int umask;
        unsigned mode;
    } cases[] = {{022, 0644}, {027, 0640}, {002, 0664}};
    for (const auto& c : cases) {
        // to_string prints decimal, so the umask 022 shows up in a failure as 18 and 027 as 23.
        SCOPED_TRACE("umask " + std::to_string(c.umask));
        TestSupport::TempDir folder;
        ToolTest::ToolOptions options;
        options.umask = c.umask;
        const std::string out = folder.file("out.csv");
        const auto result = runTool(
            {"batch", exampleModel(), ToolTest::exampleDirectory() + "/cases.csv", "-o", out},
            options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        struct stat info {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        // The mask removes the file-type bits from st_mode and keeps the permissions together with
        // the set-id and sticky bits, which must be clear.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
}
#endif

} // namespace
