#include "CheckCommand.h"

#include "MappingCheck.h"
#include "ReportWriters.h"
#include "common/StringFunctions.h"
#include "norvik/host/XercesSession.h"
#include "support/ReadableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <iterator>
#include <ostream>

namespace Tshost {
namespace {

constexpr const char* kUsage =
    "usage: tshost check MODEL_FILE [--json] [--werror]\n"
    "\n"
    "Reports every mistake in the model's mapping files MODEL_products.xml, MODEL_events.xml\n"
    "and MODEL_eecs.xml, read as the plug-in reads them, one line per finding as\n"
    "FILE:LINE:COLUMN: error|warning|note: ..., then a summary line per file.\n"
    "\n"
    "  --json         print the findings as one JSON document\n"
    "  --werror       exit with 1 on warnings too\n"
    "  --help         show this help\n"
    "\n"
    "Exit status 1 when a finding is an error (with --werror, a warning too).\n";

// Worded as the tool words its other usage errors.
int usageError(std::ostream& err, const std::string& message) {
    err << "tshost: check: " << message << " (see 'tshost check --help')\n";
    return 2;
}

} // namespace

const char* const kCheckSummary = "report every mistake in a model's three mapping files";

int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    bool werror = false;
    bool optionsEnded = false;
    std::vector<std::string> models;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            models.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--werror") {
            werror = true;
        } else if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        } else {
            return usageError(err, "unknown option '" + arg + "'");
        }
    }
    if (models.empty())
        return usageError(err, "missing MODEL_FILE");
    if (models.size() > 1)
        return usageError(err, "unexpected argument '" + models[1] + "'");

    std::u16string model;
    std::size_t badOffset = 0;
    if (!Norvik::Text::fromUtf8(models.front(), model, badOffset))
        return usageError(err, "the model file name is not valid UTF-8 (byte " +
                                   std::to_string(badOffset) + ")");

    // As in run: a model that is not there is a typo, and a job that checks it must not pass.
    if (const std::optional<std::string> why = Support::whyUnreadable(models.front())) {
        err << "tshost: cannot read model file '" << models.front() << "': " << *why << '\n';
        return 1;
    }
    const Norvik::Host::XercesSession xerces;
    const Check::CheckReport report = Check::checkModel(model);
    if (json)
        Check::writeJson(report, out);
    else
        Check::writeText(report, out);
    out.flush();
    if (!out) {
        err << "tshost: cannot write standard output: " << std::strerror(errno) << '\n';
        return 1;
    }
    return Check::exitStatusOf(report, werror);
}

int checkCommand(const std::vector<std::string>& argv) {
    const auto first = std::next(
        argv.begin(), std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(argv.size()), 2));
    const std::vector<std::string> args(first, argv.end());
    return runCheckCommand(args, std::cout, std::cerr);
}

} // namespace Tshost
