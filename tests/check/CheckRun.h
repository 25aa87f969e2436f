#pragma once

// `tshost check` run in the test's process, with its streams captured.

#include <boost/property_tree/ptree.hpp>

#include <string>
#include <vector>

namespace CheckTest {

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

/// `tshost check ARGS...`, the arguments after "check".
CommandResult runCheck(const std::vector<std::string>& args);

/// The JSON document of `text`.
boost::property_tree::ptree jsonOf(const std::string& text);

/// The "findings" of check's JSON document `text` as "kind line", in their order.
std::vector<std::string> kindsAndLines(const std::string& text);

} // namespace CheckTest
