#include "BatchCommand.h"

#include "CaseRun.h"
#include "CollectorTree.h"
#include "CommandLine.h"
#include "CommandSupport.h"
#include "ExpectedStates.h"
#include "JunitReport.h"
#include "LoadedTree.h"
#include "PluginLocator.h"
#include "ProgressLine.h"
#include "ToolError.h"
#include "WarningDigest.h"
#include "common/StringFunctions.h"
#include "explain/CaseWarnings.h"
#include "norvik/host/LogSink.h"
#include "support/CasesHeader.h"
#include "support/CountText.h"
#include "support/CsvReader.h"
#include "support/CsvWriter.h"
#include "support/OutputFile.h"
#include "support/PluginSession.h"
#include "support/ReadableFile.h"
#include "support/SystemFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

const char* const Tshost::kBatchSummary = "replay recorded cases from a CSV file";

namespace {

const char* const kUsage =
    "usage: tshost batch MODEL_FILE CASES.csv [--plugin PATH] [-o OUT.csv] [--expect]\n"
    "                    [--junit REPORT.xml] [--max-warnings N] [--quiet]\n"
    "\n"
    "Replays recorded cases. CASES.csv is CSV (RFC 4180, UTF-8, CRLF or LF line ends; '-' reads\n"
    "standard input) whose header row names the parameters, e.g.\n"
    "ProductClass,SourceId,EventId,EventData. One plug-in instance, given\n"
    "ModelNetFile=MODEL_FILE, serves the whole file; for each row it is given that row's\n"
    "parameters, and the row is written back with one more column per question id holding its\n"
    "state. The output is complete or not written at all.\n"
    "\n"
    "A field of CASES.csv holds at most 1 MiB, a row at most 4 MiB and 10,000 fields. A longer\n"
    "field or row, a zero byte, invalid UTF-8 or a broken quoted field stops the run with an\n"
    "error naming its line and column ('cases.csv:2:8: quoted field opened here; unexpected\n"
    "text after its closing quote at 3:9').\n"
    "\n"
    "  --plugin PATH  the plug-in to load (default: the one installed with tshost)\n"
    "  -o FILE        write the CSV to FILE instead of standard output ('-': standard output)\n"
    "  --expect       CASES.csv holds a column per question id (as a batch writes it): compare\n"
    "                 each row's states with the plug-in's, print each difference as\n"
    "                 'CASES.csv:LINE KEY: ID expected E, got S' and a summary on standard\n"
    "                 output, and exit with 1 when any differs. KEY is the row's parameters\n"
    "                 that the questions read ('ProductClass=MF-500 SourceId=ENGINE ...').\n"
    "                 Those columns are no parameters; the CSV is written only with -o, with\n"
    "                 the new states.\n"
    "  --junit FILE   with --expect, also write the comparison to FILE as JUnit XML, for CI\n"
    "                 systems: one test case per row, one failure per question that differs\n"
    "  --max-warnings N\n"
    "                 show at most N warnings of each kind (default 3); the others are\n"
    "                 counted, and summed up at the end as 'and 30,000 more like it'\n"
    "  --quiet        show no warnings, no progress and no closing line; errors still show\n"
    "  --help         show this help\n"
    "\n"
    "Log messages, and anything the plug-in writes to standard output, go to standard error,\n"
    "each named by its CSV line or its mapping file. When standard error is a terminal, a\n"
    "progress line shows there. The run ends with a line on standard error that says how many\n"
    "rows were read and where they went.\n";

// Shown per kind of warning when --max-warnings does not say otherwise: enough to see what
// it is about, few enough that a run over many rows stays readable.
constexpr std::size_t kWarningsShownPerKind = 3;

// Deleter for the unique_ptrs below. unique_ptr calls it for a non-null pointer only, so the null
// pointer that stands for standard input closes nothing.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the run tells on standard error besides errors: its warnings, through the digest, and
// the progress line, which each warning shown removes until its next drawing.
struct Reporting {
    // A quiet run sets the digest's limit to 0 whatever --max-warnings says: with --quiet and
    // --max-warnings 5 the digest still gets 0.
    Reporting(bool quietRun, std::size_t shownPerKind)
        : progress(!quietRun), digest(quietRun ? 0 : shownPerKind) {}

    // `where` comes before the text: "CASES:LINE: " or "tshost: ".
    void warn(const std::string& kind, const std::string& where, const std::string& text) {
        // `kind` is what the digest groups by, `text` is what is shown. A warning it turns away
        // returns before the progress line is touched.
        if (!digest.admit(kind, text))
            return;
        progress.clear();
        std::fprintf(stderr, "%s%s\n", where.c_str(), text.c_str());
    }

    Tshost::ProgressLine progress;
    Tshost::WarningDigest digest;
};

// The rows of a cases file that is a regular file, read as the replay reads them; none for
// standard input, a pipe, or a file the reader stops on (the replay then says why).
std::optional<std::size_t> countRows(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(Tshost::Support::systemPath(path), error))
        return std::nullopt;
    std::unique_ptr<std::FILE, FileCloser> file(Tshost::Support::openFile(path, "rb"));
    if (!file)
        return std::nullopt;
    try {
        Tshost::Support::CsvReader reader(file.get(), path);
        std::vector<std::string> fields;
        std::size_t records = 0;
        while (reader.next(fields))
            ++records;
        return records == 0 ? 0 : records - 1; // the header is no row
    } catch (const Tshost::Support::CsvError&) {
        return std::nullopt;
    }
}

// A column that gives ModelNetFile makes every row mean something other than it seems to. The
// leaves read their files when the tree is loaded, before the first row, so a model named in a
// row comes too late.
void warnAboutHeader(const Tshost::Support::CasesHeader& header, const std::string& casesName,
                     Reporting& reporting) {
    auto warn = [&reporting](const std::string& text) { reporting.warn(text, "tshost: ", text); };
    for (const std::string& warning : header.warnings())
        warn(warning);
    for (std::size_t i = 0; i < header.names().size(); ++i) {
        if (header.names()[i] == Tshost::kModelNetFile)
            warn("warning: the column 'ModelNetFile' (" + casesName + ", column " +
                 std::to_string(i + 1) +
                 ") changes no answer: the plug-in read the mapping files of "
                 "MODEL_FILE before the first row, and reads them only once");
    }
}

// The cases file as the replay reads it: its reader, its header and its name in messages.
struct CasesInput {
    Tshost::Support::CsvReader& reader;
    Tshost::Support::CasesHeader& header;
    const std::string& name;
};

// With --expect: the comparison of the rows' recorded states with the plug-in's, made once the
// tree is loaded, the differences it finds, and their JUnit report when one is asked for.
struct Comparison {
    bool wanted = false;
    std::optional<Tshost::ExpectedStates> expected;
    std::vector<std::string> differences;
    Tshost::JunitReport* junit = nullptr;
};

// What comes before a message about line `line` of the cases file: "CASES:LINE: ", or
// "tshost: " before the first row.
std::string placeOf(const std::string& casesName, std::size_t line) {
    return line == 0 ? "tshost: " : casesName + ":" + std::to_string(line) + ": ";
}

// The session's set-up for a replay: log messages, named by `currentLine`, and what the plug-in
// writes to standard output go to standard error, so that nothing can mix with CSV written to
// standard output.
Tshost::Support::PluginSession::Setup
replaySetup(const std::string& casesName, const std::size_t& currentLine, Reporting& reporting) {
    Tshost::Support::PluginSession::Setup setup;
    // The sink runs inside the plug-in's call: nothing may leave it. A log message's kind is
    // its text, which the plug-in words alike for every look-up of the same kind; errors are
    // shown whatever the digest says.
    setup.sink = [&casesName, &currentLine, &reporting](Troubleshooter::LogLevel level,
                                                        const std::u16string& message) noexcept {
        try {
            const std::string where = placeOf(casesName, currentLine);
            const std::string text = Norvik::Host::formatLogLine(level, message);
            if (level == Troubleshooter::LevelError) {
                reporting.progress.clear();
                std::fprintf(stderr, "%s%s\n", where.c_str(), text.c_str());
            } else {
                reporting.warn(text, where, text);
            }
        } catch (...) {
        }
    };
    setup.capture = Tshost::Support::StdoutRedirect::Target::StandardError;
    return setup;
}

// Sets up the comparison of the columns named by question ids; those columns are no parameters.
void startComparison(Comparison& comparison, const CasesInput& cases,
                     const std::vector<Tshost::Question>& questions) {
    comparison.expected.emplace(cases.header.fields(), questions);
    if (comparison.expected->empty())
        throw Tshost::failure(
            cases.name + ": --expect needs a column named by a question id (such as " +
            (questions.empty() ? std::string("WHAT_PRODUCT") : questions.front().id) +
            ") in the header");
    for (std::size_t i = 0; i < cases.header.fields().size(); ++i) {
        if (comparison.expected->isExpectation(i))
            cases.header.exclude(i);
    }
}

// The output's header: the parameters' columns, then one per question.
std::vector<std::string> outputHeader(const Tshost::Support::CasesHeader& header,
                                      const std::vector<Tshost::Question>& questions) {
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < header.fields().size(); ++i) {
        if (header.isParameter(i))
            fields.push_back(header.fields()[i]);
    }
    for (const Tshost::Question& question : questions)
        fields.push_back(question.id);
    return fields;
}

// Gives the tree the parameters of the row at `line`. A parameter that no collector takes is
// told of on the first row only: every row has the same columns.
void giveParameters(Tshost::CollectorTree& tree, const CasesInput& cases, std::size_t line,
                    const std::vector<Tshost::Support::CasesHeader::Parameter>& parameters,
                    bool firstRow, Reporting& reporting) {
    for (const Tshost::Support::CasesHeader::Parameter& parameter : parameters) {
        const std::u16string& name = cases.header.names()[parameter.column];
        const bool taken = tree.setParameter(name, parameter.value);
        const std::string warning = Tshost::Explain::eventDataWarning(name, parameter.value);
        if (!warning.empty())
            reporting.warn("EventData without a comma after the code", placeOf(cases.name, line),
                           warning);
        if (firstRow && !taken) {
            const std::string text = Tshost::untakenParameterWarning(
                cases.header.fields()[parameter.column],
                cases.name + ", column " + std::to_string(parameter.column + 1));
            reporting.warn(text, "tshost: ", text);
        }
    }
}

// Compares the recorded states of the row at `line` with the plug-in's `states`.
void compareRow(Comparison& comparison, const std::string& casesName, std::size_t line,
                const std::vector<std::string>& fields, const std::vector<std::int32_t>& states) {
    comparison.expected->compare(casesName, line, fields, states, comparison.differences);
    if (comparison.junit != nullptr)
        comparison.junit->addCase(comparison.expected->rowName(casesName, line, fields),
                                  comparison.expected->lastRow());
}

// Sets `row` to the output's row: the parameters of the row `fields` (moved out of it), then
// the states.
void outputRow(const Tshost::Support::CasesHeader& header, std::vector<std::string>& fields,
               const std::vector<std::int32_t>& states, std::vector<std::string>& row) {
    row.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (header.isParameter(i))
            row.push_back(std::move(fields[i]));
    }
    for (const std::int32_t state : states)
        row.push_back(std::to_string(state));
}

// Streams the rows of `cases` to `output` through one plug-in instance; with --expect, into
// `comparison` too, and `output` may be null. Answers the number of rows replayed.
std::size_t replay(const CasesInput& cases, const std::string& pluginPath,
                   const std::u16string& model, std::FILE* output, Comparison& comparison,
                   Reporting& reporting) {
    std::size_t currentLine = 0;
    std::vector<Tshost::CaseArgument> noArguments;
    Tshost::LoadedTree loaded(pluginPath, replaySetup(cases.name, currentLine, reporting), model,
                              noArguments);
    Tshost::CollectorTree& tree = loaded.tree();
    const std::vector<Tshost::Question>& questions = loaded.questions();
    for (const Tshost::FileLine& line : loaded.fileLines())
        std::fprintf(stderr, "%s:%s\n", line.file.c_str(), line.text.c_str());
    std::fflush(stdout);

    if (comparison.wanted)
        startComparison(comparison, cases, questions);
    Tshost::Support::CsvWriter writer(output, cases.reader.lineEnding());
    std::vector<std::string> fields = outputHeader(cases.header, questions);
    if (output != nullptr)
        writer.write(fields);
    std::vector<std::string> row;
    std::vector<Tshost::Support::CasesHeader::Parameter> parameters;
    std::vector<std::int32_t> states;
    std::size_t rows = 0;
    while (cases.header.nextRow(cases.reader, fields, parameters)) {
        currentLine = cases.reader.recordLine();
        giveParameters(tree, cases, currentLine, parameters, rows == 0, reporting);
        tree.states(states);
        for (const std::string& warning : Tshost::stateWarnings(questions, states))
            reporting.warn(warning, placeOf(cases.name, currentLine), warning);
        if (comparison.expected)
            compareRow(comparison, cases.name, currentLine, fields, states);
        outputRow(cases.header, fields, states, row);
        if (output != nullptr)
            writer.write(row);
        reporting.progress.update(++rows);
    }
    reporting.progress.clear();
    return rows;
}

// The run's closing line: "tshost: 300,000 rows read from cases.csv, 300,000 written to
// out.csv, 30,160 warnings (30,151 not shown)".
std::string closingLine(std::size_t rows, const std::string& casesName,
                        const std::optional<std::string>& outputName,
                        const std::optional<Tshost::ExpectedStates>& expected,
                        const Tshost::WarningDigest& digest) {
    std::string line =
        "tshost: " + Tshost::Support::countOf(rows, "row", "rows") + " read from " + casesName;
    if (expected) {
        const std::size_t differing = expected->differingRows();
        line += differing == 0
                    ? ", all as recorded"
                    : ", " + Tshost::Support::groupedCount(differing) +
                          (differing == 1 ? " differs" : " differ") + " from the recorded states";
    }
    if (outputName)
        line += ", " + Tshost::Support::groupedCount(rows) + " written to " + *outputName;
    if (digest.total() > 0) {
        line += ", " + Tshost::Support::countOf(digest.total(), "warning", "warnings");
        if (digest.hidden() > 0)
            line += " (" + Tshost::Support::groupedCount(digest.hidden()) + " not shown)";
    }
    return line;
}

// What the command line asks for.
struct BatchOptions {
    std::string modelFile;
    std::u16string model;
    std::string casesPath;
    /// Empty for standard output.
    std::string outputPath;
    /// Whether -o was given: with --expect, the CSV is written only then.
    bool outputGiven = false;
    bool expect = false;
    std::optional<std::string> junitPath;
    std::size_t shownPerKind = kWarningsShownPerKind;
    bool quiet = false;
};

// Reads the options and positionals of `line`; throws a usage error for a wrong command line.
BatchOptions readOptions(const Tshost::CommandLine& line) {
    using Tshost::usageError;
    const std::vector<Tshost::Positional>& positionals = line.positionals();
    if (positionals.empty())
        throw usageError("missing MODEL_FILE");
    if (positionals.size() < 2)
        throw usageError("missing CASES.csv");
    if (positionals.size() > 2)
        throw usageError("unexpected argument '" + positionals[2].text + "'");
    BatchOptions options;
    options.modelFile = positionals[0].text;
    options.model = Tshost::argumentText(positionals[0]);
    options.casesPath = positionals[1].text;
    options.outputPath = line.value("-o").value_or("");
    options.outputGiven = line.has("-o");
    if (options.outputGiven && options.outputPath.empty())
        throw usageError("option '-o' needs a file name");
    if (options.outputPath == "-")
        options.outputPath.clear(); // standard output, as '-' reads standard input
    options.expect = line.has("--expect");
    options.junitPath = line.value("--junit");
    if (options.junitPath && !options.expect)
        throw usageError("option '--junit' needs --expect: it reports the comparison");
    if (options.junitPath && options.junitPath->empty())
        throw usageError("option '--junit' needs a file name");
    if (const std::optional<std::string> limit = line.value("--max-warnings")) {
        if (limit->empty() || limit->size() > 9 ||
            limit->find_first_not_of("0123456789") != std::string::npos)
            throw usageError("option '--max-warnings' needs a number of warnings, not '" + *limit +
                             "'");
        options.shownPerKind = std::stoul(*limit);
    }
    options.quiet = line.has("--quiet");
    return options;
}

// The cases file opened, or standard input for '-', with its name in messages.
struct CasesFile {
    std::unique_ptr<std::FILE, FileCloser> file;
    bool fromStandardInput = false;
    std::string name;

    std::FILE* stream() const { return fromStandardInput ? stdin : file.get(); }
};

// Opens the cases file at `path`; throws a failure that says why it cannot be read.
CasesFile openCases(const std::string& path) {
    CasesFile cases;
    cases.fromStandardInput = path == "-";
    cases.name = cases.fromStandardInput ? "standard input" : path;
    if (cases.fromStandardInput)
        return cases;
    cases.file.reset(Tshost::Support::openFile(path, "rb"));
    if (!cases.file)
        throw Tshost::failure("cannot read cases file '" + path + "': " + std::strerror(errno));
    if (const std::optional<std::string> why = Tshost::Support::whyUnreadable(path))
        throw Tshost::failure("cannot read cases file '" + path + "': " + *why);
    return cases;
}

// The differences from the recorded states and their summary, on standard output; answers the
// exit status.
int reportComparison(const Comparison& comparison, const std::string& casesName) {
    std::string report;
    for (const std::string& difference : comparison.differences)
        report += difference + "\n";
    report += comparison.expected->summary(casesName) + "\n";
    std::fwrite(report.data(), 1, report.size(), stdout);
    if (std::fflush(stdout) != 0)
        throw Tshost::failure(std::string("cannot write standard output: ") + std::strerror(errno));
    return comparison.expected->anyDiffers() ? 1 : 0;
}

// The run's end on standard error: the warnings not shown, summed up by kind, then the closing
// line; `written` says whether the CSV was.
void writeClosing(std::size_t rows, const std::string& casesName, const BatchOptions& options,
                  bool written, const Comparison& comparison, const Reporting& reporting) {
    for (const std::string& more : reporting.digest.summary())
        Tshost::printMessage(more);
    std::optional<std::string> outputName;
    if (written)
        outputName = options.outputPath.empty() ? "standard output" : options.outputPath;
    std::fprintf(
        stderr, "%s\n",
        closingLine(rows, casesName, outputName, comparison.expected, reporting.digest).c_str());
}

} // namespace

int Tshost::batchCommand(const std::vector<std::string>& argv) {
    const CommandLine line(argv, 2,
                           {{"--plugin", true},
                            {"-o", true},
                            {"--expect", false},
                            {"--junit", true},
                            {"--max-warnings", true},
                            {"--quiet", false},
                            {"--help", false}});
    if (line.has("--help")) {
        std::printf("%s\n%s\n", kUsage, parametersHelpLine().c_str());
        return 0;
    }
    const BatchOptions options = readOptions(line);
    requireReadableFile(options.modelFile, "model file");
    const CasesFile cases = openCases(options.casesPath);
    const std::string pluginPath = locatePlugin(line.value("--plugin"));
    Reporting reporting(options.quiet, options.shownPerKind);
    for (const std::string& warning : Explain::modelFileWarnings(options.model))
        reporting.warn(warning, "tshost: ", warning);

    Support::CsvReader reader(cases.stream(), cases.name);
    Support::CasesHeader header(reader, cases.name);
    warnAboutHeader(header, cases.name, reporting);
    if (reporting.progress.enabled() && !cases.fromStandardInput) {
        if (const std::optional<std::size_t> total = countRows(options.casesPath))
            reporting.progress.setTotal(*total);
    }
    // The outputs are made only once the cases file has a header: a file that is no CSV at all
    // (binary, UTF-16) leaves nothing behind, not even a temporary file. Checking against the
    // recorded states writes a CSV only when asked to.
    std::optional<Support::OutputFile> output;
    if (!options.expect || options.outputGiven)
        output.emplace(options.outputPath);
    std::optional<JunitReport> junit;
    if (options.junitPath)
        junit.emplace(*options.junitPath == "-" ? std::string() : *options.junitPath);
    Comparison comparison;
    comparison.wanted = options.expect;
    comparison.junit = junit ? &*junit : nullptr;
    const std::size_t rows = replay({reader, header, cases.name}, pluginPath, options.model,
                                    output ? output->file() : nullptr, comparison, reporting);
    if (output)
        output->commit();
    if (junit)
        junit->commit(cases.name);
    if (!options.quiet)
        writeClosing(rows, cases.name, options, output.has_value(), comparison, reporting);
    return comparison.expected ? reportComparison(comparison, cases.name) : 0;
}
