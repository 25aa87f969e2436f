/*
 * Turns the arguments of `tshost check` into a report on a model's mapping files and an exit
 * status. readOptions fills a CheckOptions or ends the command at once; runCheckCommand then makes
 * sure the model can be read, loads the baseline, checks the model, marks what is accepted, writes
 * a new baseline when asked, and passes the report to the writer of the chosen format. The order
 * matters: the new baseline and the exit status are both taken from a report whose accepted
 * findings are already marked. A baseline that cannot be read or written is thrown as a
 * runtime_error and ends as a message with status 1.
 */
#include "CheckCommand.h"

#include "AcceptedFindings.h"
#include "FindingKinds.h"
#include "MappingCheck.h"
#include "ReportWriters.h"
#include "common/StringFunctions.h"
#include "norvik/host/XercesSession.h"
#include "support/NearName.h"
#include "support/OutputFile.h"
#include "support/ReadableFile.h"
#include "support/SystemFiles.h"
#include "support/ToolVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace Tshost {
namespace {

// Ends with the heading and blank line that introduce the kinds, because --help prints
// Check::listOfKinds() straight after it. Text added at the end would land between the heading and
// the list.
constexpr const char* kUsage =
    "usage: tshost check MODEL_FILE [--format text|json|sarif] [--json] [--werror]\n"
    "                    [--baseline FILE] [--write-baseline FILE] [--show-accepted]\n"
    "                    [--show-all] [--sarif-base DIR] [--list-kinds]\n"
    "\n"
    "Reports every mistake in the model's mapping files MODEL_products.xml, MODEL_events.xml\n"
    "and MODEL_eecs.xml, read as the plug-in reads them.\n"
    "\n"
    "  --format text|json|sarif\n"
    "                 text (the default): one line per finding as FILE:LINE:COLUMN: error,\n"
    "                 warning or note, with its kind in brackets, then a summary per file;\n"
    "                 json: one JSON document; sarif: a SARIF 2.1.0 log for CI systems\n"
    "  --json         the same as --format json\n"
    "  --werror       exit with 1 on warnings too\n"
    "  --baseline FILE\n"
    "                 accept the findings that FILE lists (by file, kind and key); a line\n"
    "                 that matches no finding is a note\n"
    "  --write-baseline FILE\n"
    "                 write every finding not accepted by a comment to FILE, and exit with 0\n"
    "                 when it is written\n"
    "  --show-accepted\n"
    "                 show accepted findings too; they are counted in any case\n"
    "  --show-all     one text line per finding, also where many of one file say the same\n"
    "                 (by default the others are one note that counts them)\n"
    "  --sarif-base DIR\n"
    "                 in SARIF, give the files' URIs relative to DIR, which the log names as\n"
    "                 its base (SRCROOT)\n"
    "  --list-kinds   list the kinds of finding, with their severity, and exit\n"
    "  --help         show this help\n"
    "\n"
    "A comment \"<!-- tshost: accept KIND -->\" right before an entry accepts that entry's\n"
    "findings of KIND as deliberate; a kind it names that accepts nothing is a warning. Exit\n"
    "status 1 when a finding that is not accepted is an error (with --werror, a warning too).\n"
    "\n"
    "Kinds of finding, with their severity:\n"
    "\n";

// Worded as the tool words its other usage errors.
int usageError(std::ostream& err, const std::string& message) {
    err << "tshost: check: " << message << " (see 'tshost check --help')\n";
    return 2;
}

// What the command line asks for.
struct CheckOptions {
    // After readOptions this is one of "text", "json" and "sarif". writeReport relies on that and
    // treats whatever is not the latter two as text.
    std::string format = "text";
    bool werror = false;
    Check::TextOptions text;
    std::optional<std::string> sarifBase;
    std::optional<std::string> baselinePath;
    std::optional<std::string> writeBaselinePath;
    // Collects the positional arguments, though just one is allowed, so that the usage error can
    // name the second one.
    std::vector<std::string> models;
};

// Reads `args` into `options`; answers the exit status when the command ends there: its help or
// the list of kinds was asked for, or a usage error was written to `err`.
std::optional<int> readOptions(const std::vector<std::string>& args, CheckOptions& options,
                               std::ostream& out, std::ostream& err) {
    // Set by "--"; what follows is taken as a model name, so a file called "-x" can still be
    // checked.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as model names, not as options, so a problem with
        // them is reported as one of the model file.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.models.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.format = "json";
        } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
            if (arg == "--format" && i + 1 == args.size())
                return usageError(err, "--format needs a value: text, json or sarif");
            // The value is either the next argument, which ++i consumes, or what follows the nine
            // characters of "--format=": "--format=json" gives "json". A bare "--format=" gives an
            // empty text, which the next check refuses. With --json and --format both given, the
            // later one wins.
            options.format = arg == "--format" ? args[++i] : arg.substr(9);
            if (options.format != "text" && options.format != "json" && options.format != "sarif")
                return usageError(err,
                                  "unknown format '" + options.format + "': text, json or sarif");
        } else if (arg == "--werror") {
            options.werror = true;
        } else if (arg == "--show-accepted") {
            options.text.showAccepted = true;
        } else if (arg == "--show-all") {
            options.text.showAll = true;
        } else if (arg == "--list-kinds") {
            // Ends the reading here, so no MODEL_FILE is needed and later arguments are not looked
            // at; a mistake in an earlier argument has already been reported.
            out << Check::listOfKinds();
            return 0;
        } else if (arg == "--baseline" || arg == "--write-baseline") {
            // The next argument is taken as the name whatever it looks like: "--baseline --json"
            // names a file "--json". Without this test, ++i would run past the end of `args`.
            if (i + 1 == args.size())
                return usageError(err, arg + " needs a file name");
            (arg == "--baseline" ? options.baselinePath : options.writeBaselinePath) = args[++i];
        } else if (arg == "--sarif-base") {
            if (i + 1 == args.size())
                return usageError(err, "--sarif-base needs a folder");
            options.sarifBase = args[++i];
        } else if (arg == "--help" || arg == "-h") {
            out << kUsage << Check::listOfKinds();
            return 0;
        } else {
            // The suggestion is looked up without the part from "=" on, so "--baseline=x", a form
            // that just --format accepts, is compared as "--baseline". An option added above
            // belongs in this list too.
            return usageError(
                err, "unknown option '" + arg + "'" +
                         Support::didYouMean(arg.substr(0, arg.find('=')),
                                             {"--format", "--json", "--werror", "--show-accepted",
                                              "--show-all", "--list-kinds", "--baseline",
                                              "--write-baseline", "--sarif-base", "--help"}));
        }
    }
    // Counted after the loop, so that --help and --list-kinds work without a model. Past these two
    // checks `models` holds exactly one name.
    if (options.models.empty())
        return usageError(err, "missing MODEL_FILE");
    if (options.models.size() > 1)
        return usageError(err, "unexpected argument '" + options.models[1] + "'");
    return std::nullopt;
}

// The accepted findings of the baseline file at `path`; throws a runtime_error that says why it
// cannot be read.
std::vector<Check::BaselineEntry> readBaselineFile(const std::string& path) {
    // Binary mode keeps line ends as they are in the file on platforms that would translate them
    // in text mode.
    std::ifstream in(Support::systemPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read baseline '" + path + "': " + std::strerror(errno));
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    try {
        return Check::readBaseline(content);
    } catch (const std::runtime_error& error) {
        // readBaseline is given the content alone and cannot name the file, so the path is put in
        // front of its message here.
        throw std::runtime_error("baseline '" + path + "': " + error.what());
    }
}

// Writes `content` to `path`, whole or not at all; throws a runtime_error when it cannot.
void writeWholeFile(const std::string& path, const std::string& content) {
    Support::OutputFile file(path);
    // A short write fails the commit.
    std::fwrite(content.data(), 1, content.size(), file.file());
    file.commit();
}

void writeReport(const Check::CheckReport& report, const CheckOptions& options, std::ostream& out) {
    if (options.format == "json")
        Check::writeJson(report, out);
    else if (options.format == "sarif")
        Check::writeSarif(report, {Support::toolVersion(), options.sarifBase}, out);
    else
        Check::writeText(report, options.text, out);
}

} // namespace

// The declaration in the header is what gives this constant external linkage; without the include,
// a const at namespace scope would be local to this file.
const char* const kCheckSummary = "report every mistake in a model's three mapping files";

int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CheckOptions options;
    // Tests whether there is a status, not its value: the 0 of --help ends the command just as the
    // 2 of a usage error does.
    if (const std::optional<int> status = readOptions(args, options, out, err))
        return *status;
    const std::string& modelFile = options.models.front();
    std::u16string model;
    std::size_t badOffset = 0;
    // checkModel takes the name as UTF-16, while messages and the readability test use the
    // original bytes. A name that cannot be converted is a usage error with status 2, and gets no
    // SARIF log.
    if (!Norvik::Text::fromUtf8(modelFile, model, badOffset))
        return usageError(err, "the model file name is not valid UTF-8 (byte " +
                                   std::to_string(badOffset) + ")");

    // A run that cannot check says so on standard error and, for a CI system that reads the
    // SARIF log, in a log of a run that did not succeed.
    const auto fail = [&](const std::string& message) {
        err << "tshost: " << message << '\n';
        if (options.format == "sarif") {
            Check::writeSarifFailure(message, Support::toolVersion(), out);
            out.flush();
        }
        return 1;
    };
    // As in run: a model that is not there is a typo, and a job that checks it must not pass.
    if (const std::optional<std::string> why = Support::whyUnreadable(modelFile))
        return fail("cannot read model file '" + modelFile + "': " + *why);
    std::vector<Check::BaselineEntry> baseline;
    // Read before the model is checked, so a bad baseline ends the run early, and before a new one
    // is written, so both options may name the same file.
    try {
        if (options.baselinePath)
            baseline = readBaselineFile(*options.baselinePath);
    } catch (const std::runtime_error& error) {
        return fail(error.what());
    }
    // Declared before the report, so it exists while checkModel parses and is destroyed after the
    // report.
    const Norvik::Host::XercesSession xerces;
    Check::CheckReport report = Check::checkModel(model);
    // Called without a baseline file too, with no entries and an empty path, since comments in the
    // mapping files can also accept findings.
    Check::markAccepted(report, baseline, options.baselinePath.value_or(""));
    // Comes before the report is written: if the file cannot be written, `fail` may put a SARIF
    // failure log on `out`, which must not follow a complete log already there.
    if (options.writeBaselinePath) {
        const std::string content = Check::writeBaseline(Check::baselineOf(report));
        try {
            writeWholeFile(*options.writeBaselinePath, content);
        } catch (const std::runtime_error& error) {
            return fail(error.what());
        }
    }
    // A run that writes a baseline records the findings rather than judging them.
    const int status = options.writeBaselinePath ? 0 : Check::exitStatusOf(report, options.werror);
    writeReport(report, options, out);
    // Flushed before the test, because a full disk or a closed pipe may show up not until buffered
    // text is written out. A report that was cut short then gives 1, even where the findings alone
    // would give 0.
    out.flush();
    if (!out) {
        err << "tshost: cannot write standard output: " << std::strerror(errno) << '\n';
        return 1;
    }
    return status;
}

int checkCommand(const std::vector<std::string>& argv) {
    // Skips the tool's name and "check", but no more elements than there are: four elements leave
    // two arguments, while a single one leaves none and leads to the "missing MODEL_FILE" error
    // instead of an iterator past the end.
    const auto first = std::next(
        argv.begin(), std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(argv.size()), 2));
    const std::vector<std::string> args(first, argv.end());
    return runCheckCommand(args, std::cout, std::cerr);
}

} // namespace Tshost
