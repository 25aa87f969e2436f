#pragma once

// Work that a test hands to a process of its own, on either platform: the test program started
// again with "--child NAME ARGUMENT...", which runs the body registered as NAME instead of its
// tests (see TestMain.cpp).

#include <string>
#include <vector>

namespace TestSupport {

/// Registers `body` under `name` while it lives; define one at namespace scope in a test file.
class ChildBody {
public:
    using Body = int (*)(const std::vector<std::string>& arguments);
    ChildBody(const char* name, Body body);
    ChildBody(const ChildBody&) = delete;
    ChildBody& operator=(const ChildBody&) = delete;

    /// The option that starts a child: "--child".
    static const char* option();
    /// The arguments that make this test program run body `name` with `arguments`.
    static std::vector<std::string> arguments(const std::string& name,
                                              const std::vector<std::string>& arguments = {});
    /// Runs the body named by `argv` ("--child NAME ...", after the program's name) and answers
    /// its status; 2 when no body has that name.
    static int run(int argc, char** argv);
};

} // namespace TestSupport
