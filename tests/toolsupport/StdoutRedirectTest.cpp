#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

using Tshost::Support::StdoutRedirect;

// Writes to descriptor 1 as the plug-in's error handler does, past every stream's buffer.
void writeToDescriptor(const std::string& text) {
#if defined(_WIN32)
    ASSERT_EQ(_write(1, text.data(), static_cast<unsigned int>(text.size())),
              static_cast<int>(text.size()));
#else
    ASSERT_EQ(::write(STDOUT_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
#endif
}

// Whether `text` is made of exactly `pieces`: the buffered streams reach the file when they are
// flushed, so their order against direct writes to the descriptor is not the order of the calls.
void expectPieces(const std::string& text, std::initializer_list<std::string> pieces) {
    std::size_t length = 0;
    for (const std::string& piece : pieces) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
        length += piece.size();
    }
    EXPECT_EQ(text.size(), length) << text;
}

TEST(StdoutRedirect, TakesStdioStreamsAndDescriptorWritesAndNothingOfTheOuterOne) {
    StdoutRedirect outer;
    std::printf("before ");
    std::string inside;
    {
        StdoutRedirect inner;
        std::printf("printf ");
        std::cout << "stream ";
        writeToDescriptor("descriptor ");
        inside = inner.stop();
        EXPECT_EQ(inner.stop(), inside) << "a second stop answers the same";
        std::cout << "after ";
    }
    writeToDescriptor("end");
    const std::string outside = outer.stop();
    expectPieces(inside, {"printf ", "stream ", "descriptor "});
    EXPECT_EQ(outside.rfind("before ", 0), 0u) << "flushed before the inner redirect: " << outside;
    expectPieces(outside, {"before ", "after ", "end"});
}

TEST(StdoutRedirect, StandardErrorKeepsNothingAndPutsStandardOutputBack) {
    StdoutRedirect outer;
    {
        StdoutRedirect toError(StdoutRedirect::Target::StandardError);
        std::printf("to standard error\n");
        EXPECT_EQ(toError.stop(), "");
    }
    std::printf("back");
    EXPECT_EQ(outer.stop(), "back");
}

// A call under the capture that throws leaves through the destructor, which must put standard
// output back: what is written afterwards reaches the outer output, not the abandoned target.
TEST(StdoutRedirect, IsUndoneWhenTheCallUnderItThrows) {
    for (const StdoutRedirect::Target target :
         {StdoutRedirect::Target::Text, StdoutRedirect::Target::StandardError}) {
        SCOPED_TRACE(target == StdoutRedirect::Target::Text ? "text" : "standard error");
        StdoutRedirect outer;
        try {
            StdoutRedirect inner(target);
            std::printf("inside\n");
            throw std::runtime_error("the call failed");
        } catch (const std::runtime_error&) {
        }
        std::printf("after ");
        writeToDescriptor("descriptor");
        expectPieces(outer.stop(), {"after ", "descriptor"});
    }
}

} // namespace
