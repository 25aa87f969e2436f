/*
 * Takes framed messages off a stream and puts framed messages on a descriptor. Reading collects
 * header lines up to a blank one, then takes exactly the announced number of bytes as the body; a
 * block it cannot use is logged and the loop goes on to the next. Writing holds a mutex, reading
 * does not, so reading belongs to one thread while others may write.
 */
#include "MessageChannel.h"

#include "common/FileDescriptor.h"

#include <cctype>
#include <iostream>

namespace Tshost::Lsp {
namespace {

constexpr std::string_view kLengthHeader = "content-length:";

// Only `text` is lowered, so `prefix` has to be given in lower case.
bool startsNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// The length a Content-Length header gives: digits only, white space around them allowed.
std::optional<std::size_t> lengthOf(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    // Twelve digits keep the value below 10^12, so the sum cannot wrap in a 64-bit size_t.
    if (value.empty() || value.size() > 12)
        return std::nullopt;
    std::size_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    return length;
}

} // namespace

MessageChannel::MessageChannel(std::FILE* input, int outputFd)
    : input_(input), outputFd_(outputFd) {}

bool MessageChannel::readLine(std::string& line) {
    line.clear();
    // `c` is an int so that the byte 0xFF stays distinct from EOF.
    for (int c; (c = std::fgetc(input_)) != EOF;) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line += static_cast<char>(c);
        // What is left of such a line comes back as further lines at the next calls.
        if (line.size() > 4096) // no header is this long: the stream is out of step
            return true;
    }
    // A last line without a line break still counts; the call after it answers false.
    return !line.empty();
}

std::optional<std::string> MessageChannel::read() {
    std::string line;
    for (;;) {
        // Declared inside the loop, so a length from a block passed over cannot serve the next
        // one. Within a block the last Content-Length counts, even when it is invalid.
        std::optional<std::size_t> length;
        bool headerSeen = false;
        bool ended = true;
        while (readLine(line)) {
            if (line.empty()) {
                if (!headerSeen)
                    continue; // blank lines between messages
                ended = false;
                break;
            }
            headerSeen = true;
            if (startsNoCase(line, kLengthHeader))
                length = lengthOf(std::string_view(line).substr(kLengthHeader.size()));
        }
        // Input that ends within a header block ends the session just as input that ends between
        // messages does.
        if (ended)
            return std::nullopt;
        if (!length) {
            std::cerr << "tshost lsp: a message header without a valid Content-Length: passed "
                         "over\n";
            continue;
        }
        if (*length > kMessageLimit) {
            std::cerr << "tshost lsp: a message of " << *length << " bytes, over the limit of "
                      << kMessageLimit << ": passed over\n";
            // The body has to be consumed all the same, or its bytes would be read as the next
            // header.
            for (std::size_t left = *length; left > 0 && std::fgetc(input_) != EOF; --left) {
            }
            continue;
        }
        std::string body(*length, '\0');
        const std::size_t got = std::fread(body.data(), 1, body.size(), input_);
        if (got < body.size())
            return std::nullopt; // the input ends inside a message
        return body;
    }
}

bool MessageChannel::write(std::string_view body) {
    const std::string header = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // One lock covers both writes, so another thread's message cannot come between a header and
    // its body.
    const std::lock_guard<std::mutex> lock(writing_);
    return Norvik::Descriptor::writeAll(outputFd_, header) &&
           Norvik::Descriptor::writeAll(outputFd_, body);
}

} // namespace Tshost::Lsp
