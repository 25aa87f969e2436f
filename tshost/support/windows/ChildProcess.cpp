#include "support/ChildProcess.h"

#include "common/WindowsApi.h"
#include "support/InjectedStartFaults.h"
#include "support/windows/CommandLineText.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace Tshost::Support {
namespace {

using Clock = std::chrono::steady_clock;

// A handle owned here, closed when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    // Closes the handle held and holds `handle` instead.
    void reset(HANDLE handle = nullptr) {
        if (handle_ != nullptr)
            CloseHandle(handle_);
        handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// The system error the next start fails with, when a test asked for one; 0 otherwise.
DWORD takeInjectedError() {
    const std::optional<StartFault> fault = takeInjectedFault();
    if (!fault)
        return 0;
    return *fault == StartFault::WantOfResources ? ERROR_NO_SYSTEM_RESOURCES : ERROR_ACCESS_DENIED;
}

bool isWantOfResources(DWORD error) {
    switch (error) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_QUOTA:
        return true;
    default:
        return false;
    }
}

// Our standard error as a handle the child inherits; the null device when we have none.
HANDLE inheritableError(SECURITY_ATTRIBUTES& inherit) {
    HANDLE copy = nullptr;
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // The duplicate is inheritable whatever the original is, and the caller owns it, so closing it
    // leaves our own standard error open.
    if (error != nullptr && error != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS))
        return copy;
    return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
}

// The child's standard handles: input from the null device, output into a pipe whose reading
// end stays here, and our standard error.
struct StandardHandles {
    Handle readEnd;
    Handle writeEnd;
    Handle input;
    Handle error;
    STARTUPINFOW startup{};
};

// Makes `handles`; answers why it cannot, or nothing.
std::optional<std::string> makeStandardHandles(StandardHandles& handles) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(handles.readEnd.out(), handles.writeEnd.out(), &inherit, 0))
        return "cannot make a pipe: " + Norvik::systemErrorText(GetLastError());
    SetHandleInformation(handles.readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    handles.input.reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, nullptr));
    handles.error.reset(inheritableError(inherit));
    handles.startup.cb = sizeof handles.startup;
    handles.startup.dwFlags = STARTF_USESTDHANDLES;
    handles.startup.hStdInput = handles.input.get();
    handles.startup.hStdOutput = handles.writeEnd.get();
    handles.startup.hStdError = handles.error.get();
    return std::nullopt;
}

// Starts the child, again after a pause that doubles each time while the system lacks the
// resources, up to kStartAttempts starts; counts them in `run`, and sets its description when
// no start succeeds. `start` is when the last start was tried.
bool startChild(const std::string& program, std::wstring& commandLine, STARTUPINFOW& startup,
                PROCESS_INFORMATION& information, Clock::time_point& start, ChildRun& run) {
    for (std::chrono::milliseconds pause = kFirstRestartPause;; pause *= 2) {
        ++run.starts;
        start = Clock::now();
        DWORD failure = takeInjectedError();
        if (failure == 0 && CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                           nullptr, nullptr, &startup, &information))
            return true;
        if (failure == 0)
            failure = GetLastError();
        if (!isWantOfResources(failure) || run.starts == kStartAttempts) {
            run.shortOfResources = isWantOfResources(failure);
            run.description = "cannot start '" + program + "': " + Norvik::systemErrorText(failure);
            if (run.starts > 1)
                run.description += " (" + std::to_string(run.starts) + " starts tried)";
            return false;
        }
        Sleep(static_cast<DWORD>(pause.count()));
    }
}

// Waits for `process` to end within `limit` (none: 0), counted from `start` or from the child's
// last output; calls `notePeak` every 50 ms meanwhile. Answers whether it ended in time.
template <class NotePeak>
bool waitForEnd(HANDLE process, std::chrono::milliseconds limit, LimitFrom from,
                Clock::time_point start, const std::atomic<Clock::rep>& lastOutput,
                NotePeak notePeak) {
    for (;;) {
        notePeak();
        DWORD wait = 50;
        const Clock::time_point counted =
            from == LimitFrom::LastOutput ? Clock::time_point(Clock::duration(lastOutput.load()))
                                          : start;
        const auto deadline = counted + limit;
        if (limit.count() > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            wait = static_cast<DWORD>(std::min<long long>(left.count(), 50));
        }
        if (WaitForSingleObject(process, wait) == WAIT_OBJECT_0)
            return true;
    }
}

// How the child ended, from whether it `ended` in time and its exit `code`.
void describeEnd(ChildRun& run, bool ended, DWORD code) {
    run.code = static_cast<int>(code);
    if (!ended) {
        run.end = ChildRun::End::TimedOut;
        run.description = "the process took longer than its time limit and was ended";
    } else if (code >= 0xC0000000u) {
        // An NTSTATUS of error severity: an exception nothing handled, such as 0xC0000005.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        run.end = ChildRun::End::Crashed;
        run.description = std::string("the process crashed (exception ") + hex + ")";
    } else {
        run.end = ChildRun::End::Exited;
        run.description = "the process ended with status " + std::to_string(code);
    }
}

} // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds limit, LimitFrom from) {
    ChildRun run;
    std::wstring commandLine = commandLineText(program, arguments);
    StandardHandles handles;
    if (std::optional<std::string> why = makeStandardHandles(handles)) {
        run.description = std::move(*why);
        return run;
    }
    PROCESS_INFORMATION information{};
    // Whatever stdio holds would otherwise come after what the child writes.
    std::fflush(nullptr);
    auto start = Clock::now();
    if (!startChild(program, commandLine, handles.startup, information, start, run))
        return run;
    CloseHandle(information.hThread);
    const Handle process(information.hProcess);
    // The child holds the only writing end now: its end is the pipe's.
    handles.writeEnd.reset();

    // When the child last wrote, for a limit that counts from there.
    std::atomic<Clock::rep> lastOutput{start.time_since_epoch().count()};
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(handles.readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
            run.output.append(buffer, got);
            lastOutput = Clock::now().time_since_epoch().count();
        }
    });
    // The peak working set is asked for while the child runs as well: wine answers nothing for
    // a process that has ended.
    auto notePeak = [&] {
        PROCESS_MEMORY_COUNTERS memory{};
        if (GetProcessMemoryInfo(process.get(), &memory, sizeof memory))
            run.peakMemoryBytes = std::max(run.peakMemoryBytes, memory.PeakWorkingSetSize);
    };
    const bool ended = waitForEnd(process.get(), limit, from, start, lastOutput, notePeak);
    if (!ended) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), INFINITE);
    }
    reader.join();
    run.seconds = Clock::now() - start;
    notePeak();
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    describeEnd(run, ended, code);
    return run;
}

} // namespace Tshost::Support
