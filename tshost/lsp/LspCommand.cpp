/*
 * Reads the options, sets standard output apart for the protocol and runs one server session to
 * its end. The options are settled before a descriptor is touched, so help and usage errors still
 * reach the ordinary streams. After that the order matters: the private descriptor is made first,
 * the channel is built on it, the server runs on the channel, and the descriptor is closed once
 * the server is gone.
 */
#include "LspCommand.h"

#include "LanguageServer.h"
#include "MessageChannel.h"
#include "common/FileDescriptor.h"
#include "norvik/host/XercesSession.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace Tshost {
namespace {

constexpr const char* kUsage =
    "usage: tshost lsp [--pause MS]\n"
    "\n"
    "A language server for mapping files (the Language Server Protocol over standard input\n"
    "and output): check's findings on the text as it stands in the editor, explain's words\n"
    "on hover, and fixes as code actions. An editor starts it; see the README for set-ups.\n"
    "\n"
    "  --pause MS     how long typing must pause before a document is checked again, in\n"
    "                 milliseconds (default 200)\n"
    "  --stdio        talk over standard input and output, the only channel it has (some\n"
    "                 editors pass it)\n"
    "  --help         show this help\n"
    "\n"
    "Standard output carries only the protocol's messages; the log goes to standard error.\n"
    "Exit status 0 when the client asked for a shutdown before it said exit, 1 otherwise.\n";

// The help text above states this number too, so the two change together.
constexpr long kDefaultPause = 200;

int usageError(const std::string& message) {
    std::cerr << "tshost: lsp: " << message << " (see 'tshost lsp --help')\n";
    return 2;
}

} // namespace

const char* const kLspSummary = "a language server for mapping files, for editors";

int lspCommand(const std::vector<std::string>& argv) {
    long pause = kDefaultPause;
    // `argv` is the whole command line: the arguments to read start after the program's name and
    // `lsp`.
    for (std::size_t i = 2; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--pause") {
            if (i + 1 == argv.size())
                return usageError("--pause needs a number of milliseconds");
            const std::string& value = argv[++i];
            char* end = nullptr;
            pause = std::strtol(value.c_str(), &end, 10);
            // The empty value needs its own test, because strtol reads it as 0 and leaves `end` at
            // the terminator. "20x" stops at the 'x', and a number too large for a long comes back
            // as the largest one, which the range refuses.
            if (value.empty() || *end != '\0' || pause < 0 || pause > 60000)
                return usageError("--pause takes 0 to 60000 milliseconds, not '" + value + "'");
            continue;
        }
        // Editors pass --stdio to servers that can talk over other channels too.
        if (arg == "--stdio")
            continue;
        return usageError("unknown argument '" + arg + "'");
    }
    // Standard output is the protocol's alone: it gets a descriptor of its own, and descriptor 1
    // goes to standard error, so that nothing else written there (a plug-in's parse line that
    // no capture holds) can break a message.
    std::fflush(stdout);
    // The duplicate has to be taken before descriptor 1 is redirected; taken after, it would lead
    // to standard error as well.
    const int protocol = Norvik::Descriptor::duplicate(Norvik::Descriptor::kStandardOutput);
    if (protocol < 0 ||
        Norvik::Descriptor::duplicateOnto(Norvik::Descriptor::kStandardError,
                                          Norvik::Descriptor::kStandardOutput) < 0) {
        std::cerr << "tshost: lsp: cannot set standard output apart: " << std::strerror(errno)
                  << '\n';
        return 1;
    }
    // Content-Length counts bytes, so a line end translated on either side would put the framing
    // out of step.
    Norvik::Descriptor::setBinary(protocol);
    Norvik::Descriptor::setBinary(0);
    const Norvik::Host::XercesSession xerces;
    Lsp::MessageChannel channel(stdin, protocol);
    // The inner block destroys the server, and the worker it owns, while the protocol's descriptor
    // is still open.
    int status = 1;
    {
        Lsp::LanguageServer server(channel, std::chrono::milliseconds(pause));
        status = server.run();
    }
    Norvik::Descriptor::close(protocol);
    return status;
}

} // namespace Tshost
