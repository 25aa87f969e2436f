#include "support/IsolatedCall.h"

#include "common/FileDescriptor.h"
#include "support/ChildProcess.h"
#include "support/ModulePath.h"
#include "support/StdoutRedirect.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>

namespace Tshost::Support {
namespace {

namespace Descriptor = Norvik::Descriptor;

// What the child sends on its channel, each record after a separator that nothing a plug-in
// prints before the channel opens is mistaken for: the calls it enters ("C" NAME "\n") and the
// stages ("S" NAME "\n"), then its answer ("A" TEXT) or the exception that left the call
// ("X" MESSAGE), to the end.
constexpr char kRecord = '\x1e';

// The channel of a child that answerIsolated runs; -1 elsewhere.
int& channel() {
    static int fd = -1;
    return fd;
}

struct Received {
    bool answered = false;
    bool threw = false;
    std::string text;
    std::string lastCall;
    std::string lastStage;
};

Received receive(const std::string& bytes) {
    Received received;
    for (std::size_t at = bytes.find(kRecord); at != std::string::npos && at + 1 < bytes.size();
         at = bytes.find(kRecord, at + 1)) {
        const char type = bytes[at + 1];
        if (type == 'C' || type == 'S') {
            const std::size_t end = bytes.find('\n', at + 2);
            const std::string name =
                bytes.substr(at + 2, end == std::string::npos ? end : end - at - 2);
            // A stage's calls are its own: one entered before it is over.
            if (type == 'S')
                received.lastCall.clear();
            (type == 'C' ? received.lastCall : received.lastStage) = name;
        } else if (type == 'A' || type == 'X') {
            received.answered = type == 'A';
            received.threw = type == 'X';
            received.text = bytes.substr(at + 2);
            break;
        }
    }
    return received;
}

std::string seconds(std::chrono::milliseconds limit) {
    const long long ms = limit.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03lld", ms % 1000);
        text += fraction;
        // 1500 ms reaches here as `1.500` and becomes `1.5`; the fraction is not zero, so trimming
        // stops before the point.
        while (text.back() == '0')
            text.pop_back();
    }
    return text + " s";
}

} // namespace

IsolatedResult runIsolated(const std::vector<std::string>& arguments,
                           std::chrono::milliseconds limit, LimitFrom from) {
    std::string program;
    try {
        program = executablePath();
    } catch (const std::runtime_error& error) {
        return {false, "", std::string("cannot start the check's process: ") + error.what(), false};
    }
    const ChildRun run = runChild(program, arguments, limit, from);
    const Received received = receive(run.output);
    const std::string stage = received.lastStage.empty() ? "" : ", at " + received.lastStage;
    const std::string during =
        (received.lastCall.empty() ? "" : " in " + received.lastCall) + stage;
    switch (run.end) {
    case ChildRun::End::TimedOut:
        if (received.lastCall.empty())
            return {false, "",
                    "the process took longer than " + seconds(limit) + " and was ended" + stage};
        return {false, "", received.lastCall + " did not return within " + seconds(limit) + stage};
    case ChildRun::End::Crashed:
        return {false, "", run.description + during};
    case ChildRun::End::NotStarted:
        return {false, "", run.description, false};
    case ChildRun::End::Exited:
        break;
    }
    if (received.threw)
        return {false, "",
                "an exception left the check" +
                    (received.text.empty() ? "" : ": " + received.text)};
    if (run.code == 0 && received.answered)
        return {true, received.text, ""};
    return {false, "", run.description + during};
}

int answerIsolated(const std::function<std::string()>& call) {
    std::cout.flush();
    std::fflush(stdout);
    // Duplicated before the redirect, so that this descriptor still leads to the parent.
    const int fd = Descriptor::duplicate(Descriptor::kStandardOutput);
    if (fd < 0)
        return 1;
    Descriptor::setBinary(fd);
    channel() = fd;
    std::string record(1, kRecord);
    try {
        StdoutRedirect toError(StdoutRedirect::Target::StandardError);
        const std::string text = call();
        toError.stop();
        record += "A" + text;
    } catch (const std::exception& error) {
        record += std::string("X") + error.what();
    } catch (...) {
        record += "X";
    }
    // Cleared before the close, so that a later enterCall cannot write to a closed or reused
    // descriptor.
    channel() = -1;
    const bool sent = Descriptor::writeAll(fd, record);
    Descriptor::close(fd);
    return sent ? 0 : 1;
}

void enterCall(const char* name) {
    if (channel() >= 0)
        Descriptor::writeAll(channel(), std::string(1, kRecord) + "C" + name + "\n");
}

void enterStage(const std::string& name) {
    if (channel() < 0)
        return;
    std::string record = std::string(1, kRecord) + "S" + name;
    // The record ends at its line break, so one inside the name stands as a space.
    for (std::size_t i = 2; i < record.size(); ++i)
        record[i] = record[i] == '\n' || record[i] == kRecord ? ' ' : record[i];
    Descriptor::writeAll(channel(), record + "\n");
}

} // namespace Tshost::Support
