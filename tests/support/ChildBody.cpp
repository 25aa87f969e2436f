/*
 * Maps names to functions as ChildBody objects are constructed, then runs the one named on a
 * command line laid out as arguments() builds it.
 */
#include "ChildBody.h"

#include "common/FileDescriptor.h"

#include <cstdio>
#include <map>

namespace TestSupport {
namespace {

std::map<std::string, ChildBody::Body>& bodies() {
    // Built on first use, so a ChildBody at namespace scope can register before main, whatever the
    // order in which source files are initialised.
    static std::map<std::string, ChildBody::Body> registered;
    return registered;
}

} // namespace

ChildBody::ChildBody(const char* name, Body body) {
    bodies()[name] = body;
}

const char* ChildBody::option() {
    return "--child";
}

std::vector<std::string> ChildBody::arguments(const std::string& name,
                                              const std::vector<std::string>& arguments) {
    std::vector<std::string> all{option(), name};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

int ChildBody::run(int argc, char** argv) {
    const auto found = argc >= 3 ? bodies().find(argv[2]) : bodies().end();
    if (found == bodies().end()) {
        std::fprintf(stderr, "no child body '%s'\n", argc >= 3 ? argv[2] : "");
        return 2;
    }
    // What a child writes is read back as bytes: Windows' text mode would add a CR to each line.
    Norvik::Descriptor::setBinary(Norvik::Descriptor::kStandardOutput);
    // From "prog --child hostile-read /tmp/d A" the body gets "/tmp/d" and "A"; with argc 3 it
    // gets an empty vector.
    return found->second(std::vector<std::string>(argv + 3, argv + argc));
}

} // namespace TestSupport
