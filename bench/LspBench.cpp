// How fast `tshost lsp` answers, measured as an editor meets it: `lsp_bench TSHOST [SMALL]
// [LARGE] [ROUNDS]` starts the server, opens a generated product file of SMALL entries (10,000)
// and times, over ROUNDS changes made after a quiet, the time from each change to its
// diagnostics; then opens one of LARGE entries (1,000,000) and times a hover on it while a check
// of a change to it runs. Prints the median, the quartiles and the extremes of each.

#include "MappingGenerator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// The server as a child with two pipes; a thread reads its messages and stamps their arrival.
class Server {
public:
    // Two pipes join the processes: in carries requests to the child's standard input and out
    // brings its standard output back. The reader thread starts last, once output_ is set, because
    // it reads from that descriptor at once.
    explicit Server(const std::string& tshost) {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            std::exit(1);
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // Descriptors 0 and 1 are now copies, so the originals can go. Were the child to keep
            // in[1], its own copy of the write end would hold its input open and it would never
            // see the end of it.
            for (const int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            ::execl(tshost.c_str(), tshost.c_str(), "lsp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        reader_ = std::thread([this] { read(); });
    }
    // The order matters: closing input_ tells the server that no more input comes, and waiting for
    // the child before that could block for good. The reader goes on draining the output
    // meanwhile, so the server cannot stall on a full pipe.
    ~Server() {
        ::close(input_);
        int status = 0;
        ::waitpid(child_, &status, 0);
        // The thread ends when the pipe reports its end, which needs the child's write end closed.
        // output_ stays open until then because the thread still reads from it.
        reader_.join();
        ::close(output_);
    }

    void send(const json& message) {
        // The header counts the bytes of the serialized body, not its characters, and an empty
        // line parts the two.
        const std::string body = message.dump();
        const std::string framed =
            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        // A pipe may take less than it was offered, above all with the large file's text, so the
        // rest is offered again from where the last write stopped.
        for (std::size_t done = 0; done < framed.size();) {
            const ssize_t wrote = ::write(input_, framed.data() + done, framed.size() - done);
            if (wrote <= 0)
                std::exit(1);
            done += static_cast<std::size_t>(wrote);
        }
    }

    /// Waits for the first message for which `wanted` holds; answers when it arrived.
    Clock::time_point waitFor(const std::function<bool(const json&)>& wanted) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            for (auto it = messages_.begin(); it != messages_.end(); ++it) {
                if (wanted(it->first)) {
                    const Clock::time_point at = it->second;
                    // The match goes, and so does everything that arrived before it. A later call
                    // can therefore match only messages that came after this one, so callers wait
                    // in order of arrival.
                    messages_.erase(messages_.begin(), it + 1);
                    return at;
                }
            }
            // Looked at after the scan, so that a message received just before the server ended is
            // still found.
            if (ended_) {
                std::fputs("the server ended\n", stderr);
                std::exit(1);
            }
            // The wait gives up the lock, letting the reader add messages. Every wake-up, spurious
            // ones included, leads to a fresh scan.
            changed_.wait(lock);
        }
    }

private:
    // Runs on the reader thread. Chunks from the pipe do not follow message borders, so bytes
    // gather in a buffer until a whole message is there; one chunk may also complete several,
    // hence the inner loop.
    void read() {
        std::string buffer;
        char chunk[1 << 16];
        for (;;) {
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0)
                break;
            buffer.append(chunk, static_cast<std::size_t>(got));
            for (;;) {
                const std::size_t end = buffer.find("\r\n\r\n");
                if (end == std::string::npos)
                    break;
                // "Content-Length: " is 16 characters long and must open the header. For
                // "Content-Length: 52" the blank line is found at 18, the two characters from 16
                // give 52, the body starts at 22 and the message is whole at 74 bytes.
                const std::size_t length = std::stoul(buffer.substr(16, end - 16));
                if (buffer.size() < end + 4 + length)
                    break;
                json message = json::parse(buffer.substr(end + 4, length));
                buffer.erase(0, end + 4 + length);
                const std::lock_guard<std::mutex> lock(mutex_);
                // The stamp is taken after parsing and with the lock held, so it is the time at
                // which the message became available to waitFor.
                messages_.emplace_back(std::move(message), Clock::now());
                changed_.notify_all();
            }
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    pid_t child_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    // In order of arrival; guarded by mutex_, as is ended_.
    std::deque<std::pair<json, Clock::time_point>> messages_;
    bool ended_ = false;
    std::thread reader_;
};

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes a copy because it sorts, leaving the caller's times in their order. Expects at least one
// time.
void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // The index is rounded down, without interpolation: 21 times give indexes 5, 10 and 15 for the
    // quartiles and the median, while 4 times give index 1 for the median.
    const auto at = [&](double fraction) {
        return times[static_cast<std::size_t>(fraction * static_cast<double>(times.size() - 1))];
    };
    std::printf("%s: median %.1f ms (quartiles %.1f to %.1f, extremes %.1f to %.1f, %zu runs)\n",
                what, at(0.5), at(0.25), at(0.75), times.front(), times.back(), times.size());
}

// The same count and seed give the same text on every run.
std::string fileText(std::size_t entries, std::uint64_t seed) {
    using Norvik::Mapping::MappingKind;
    return Bench::renderMappingFile(MappingKind::Product,
                                    Bench::generateRecords(MappingKind::Product, entries, seed));
}

// The text with the state of the entry on line `line` (0-based) changed, as a keystroke would.
std::string edited(const std::string& text, std::size_t line, int round) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < line; ++i)
        at = text.find('\n', at) + 1;
    const std::size_t state = text.find("state=\"", at) + 7;
    std::string changed = text;
    // Puts a digit from 1 to 9 before the number: in round 0 a state of 42 becomes 142. The digit
    // is never 0, so no leading zero appears.
    changed.insert(state, std::to_string(round % 9 + 1));
    return changed;
}

// A content change without a range replaces the whole document, so the full text travels each
// time.
json didChange(const std::string& uri, int version, const std::string& text) {
    return {{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params",
             {{"textDocument", {{"uri", uri}, {"version", version}}},
              {"contentChanges", {{{"text", text}}}}}}};
}

// The version keeps diagnostics of an earlier text from being taken for those of this change. Both
// values are captured by copy because the function outlives this call.
std::function<bool(const json&)> diagnosticsOf(const std::string& uri, int version) {
    return [uri, version](const json& message) {
        return message.value("method", "") == "textDocument/publishDiagnostics" &&
               message["params"]["uri"] == uri && message["params"].value("version", -1) == version;
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: lsp_bench TSHOST [SMALL] [LARGE] [ROUNDS]\n", stderr);
        return 2;
    }
    const std::size_t small = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 10000;
    const std::size_t large = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000000;
    // With 21 rounds the quartiles and the median fall exactly on measured times.
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 21;
    Server server(argv[1]);
    server.send({{"jsonrpc", "2.0"},
                 {"id", 0},
                 {"method", "initialize"},
                 {"params", {{"capabilities", json::object()}}}});
    // The protocol wants the answer to initialize before anything else is sent. Messages without
    // an id read as -1 and do not match.
    server.waitFor([](const json& m) { return m.value("id", -1) == 0; });

    // Diagnostics after a change: each change comes after a quiet longer than the typing pause,
    // as a single edit does, so the time is the check's and the protocol's.
    const std::string smallUri = "file:///bench/small_products.xml";
    const std::string smallText = fileText(small, 1);
    server.send(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", smallUri}, {"languageId", "xml"}, {"version", 1}, {"text", smallText}}}}}});
    // Lets the check of the opened text finish, so that it does not run into the first timed
    // change.
    server.waitFor(diagnosticsOf(smallUri, 1));
    std::vector<double> changeTimes;
    for (int round = 0; round < rounds; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int version = round + 2;
        const std::string text = edited(smallText, 3 + static_cast<std::size_t>(round) * 7, round);
        const Clock::time_point sent = Clock::now();
        server.send(didChange(smallUri, version, text));
        changeTimes.push_back(
            milliseconds(server.waitFor(diagnosticsOf(smallUri, version)) - sent));
    }
    std::printf("%zu entries, %zu bytes\n", small, smallText.size());
    report("diagnostics after a change", changeTimes);

    // A hover on the large file while a check of it runs.
    const std::string largeUri = "file:///bench/large_products.xml";
    const std::string largeText = fileText(large, 2);
    Clock::time_point opened = Clock::now();
    server.send(
        {{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", largeUri}, {"languageId", "xml"}, {"version", 1}, {"text", largeText}}}}}});
    const double firstCheck = milliseconds(server.waitFor(diagnosticsOf(largeUri, 1)) - opened);
    std::printf("%zu entries, %zu bytes: first diagnostics %.0f ms after the open\n", large,
                largeText.size(), firstCheck);
    std::vector<double> hoverTimes;
    std::vector<double> checkTimes;
    // Hover ids start at 1001, clear of the 0 of initialize and the 1 of shutdown.
    int id = 1000;
    for (int round = 0; round < rounds; ++round) {
        const int version = round + 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Taken before the edited text is built, so the check's time includes copying the large
        // text and sending it.
        const Clock::time_point changed = Clock::now();
        server.send(didChange(largeUri, version,
                              edited(largeText, 500000 + static_cast<std::size_t>(round), round)));
        // The check is under way by now; the hover is answered from the last one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int hoverId = ++id;
        const Clock::time_point asked = Clock::now();
        server.send({{"jsonrpc", "2.0"},
                     {"id", hoverId},
                     {"method", "textDocument/hover"},
                     {"params",
                      {{"textDocument", {{"uri", largeUri}}},
                       {"position", {{"line", 3 + round * 11}, {"character", 6}}}}}});
        const Clock::time_point answered =
            server.waitFor([hoverId](const json& m) { return m.value("id", -1) == hoverId; });
        hoverTimes.push_back(milliseconds(answered - asked));
        checkTimes.push_back(
            milliseconds(server.waitFor(diagnosticsOf(largeUri, version)) - changed));
        if (answered > Clock::now())
            return 1;
    }
    report("hover while a check runs", hoverTimes);
    report("the check it ran beside (change to diagnostics)", checkTimes);
    // The protocol's way to end: shutdown is answered first, then exit asks the process to stop.
    // The destructor of server then closes the pipe and waits for the child.
    server.send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "shutdown"}});
    server.waitFor([](const json& m) { return m.value("id", -1) == 1; });
    server.send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    return 0;
}
