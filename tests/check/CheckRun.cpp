/*
 * Runs the check command against string streams and reads its JSON output back, so that tests can
 * compare status, text and findings without starting a process.
 */
#include "CheckRun.h"

#include "check/CheckCommand.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace CheckTest {

CommandResult runCheck(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = Tshost::runCheckCommand(args, out, err);
    return {status, out.str(), err.str()};
}

boost::property_tree::ptree jsonOf(const std::string& text) {
    boost::property_tree::ptree document;
    std::istringstream in(text);
    // Throws on text that is not JSON, which fails the calling test.
    boost::property_tree::read_json(in, document);
    return document;
}

std::vector<std::string> kindsAndLines(const std::string& text) {
    std::vector<std::string> found;
    const auto document = jsonOf(text);
    // A missing key throws too, so an absent list is not mistaken for an empty one.
    for (const auto& [unused, finding] : document.get_child("findings"))
        found.push_back(finding.get<std::string>("kind") + " " + finding.get<std::string>("line"));
    return found;
}

} // namespace CheckTest
