#include "support/ChildProcess.h"

#include "common/WindowsApi.h"
#include "support/windows/CommandLineText.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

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
    void reset() {
        if (handle_ != nullptr)
            CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// The starts that failStartsForTesting asked to fail: how many (negative: all), and how.
struct InjectedFaults {
    int count = 0;
    StartFault fault = StartFault::WantOfResources;
};

InjectedFaults& injectedFaults() {
    static InjectedFaults faults;
    return faults;
}

// The system error the next start fails with, when a test asked for one; 0 otherwise.
DWORD takeInjectedError() {
    InjectedFaults& faults = injectedFaults();
    if (faults.count == 0)
        return 0;
    if (faults.count > 0)
        --faults.count;
    return faults.fault == StartFault::WantOfResources ? ERROR_NO_SYSTEM_RESOURCES
                                                       : ERROR_ACCESS_DENIED;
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
    if (error != nullptr && error != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), error, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS))
        return copy;
    return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
}

} // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds limit, LimitFrom from) {
    ChildRun run;
    std::wstring commandLine = commandLineText(program, arguments);

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd;
    Handle writeEnd;
    if (!CreatePipe(readEnd.out(), writeEnd.out(), &inherit, 0)) {
        run.description = "cannot make a pipe: " + Norvik::systemErrorText(GetLastError());
        return run;
    }
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    const Handle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr));
    const Handle error(inheritableError(inherit));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = error.get();
    PROCESS_INFORMATION information{};
    // Whatever stdio holds would otherwise come after what the child writes.
    std::fflush(nullptr);
    auto start = Clock::now();
    for (std::chrono::milliseconds pause = kFirstRestartPause;; pause *= 2) {
        ++run.starts;
        start = Clock::now();
        DWORD failure = takeInjectedError();
        if (failure == 0 && CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                           nullptr, nullptr, &startup, &information))
            break;
        if (failure == 0)
            failure = GetLastError();
        if (!isWantOfResources(failure) || run.starts == kStartAttempts) {
            run.shortOfResources = isWantOfResources(failure);
            run.description = "cannot start '" + program + "': " + Norvik::systemErrorText(failure);
            if (run.starts > 1)
                run.description += " (" + std::to_string(run.starts) + " starts tried)";
            return run;
        }
        Sleep(static_cast<DWORD>(pause.count()));
    }
    CloseHandle(information.hThread);
    const Handle process(information.hProcess);
    // The child holds the only writing end now: its end is the pipe's.
    writeEnd.reset();

    // When the child last wrote, for a limit that counts from there.
    std::atomic<Clock::rep> lastOutput{start.time_since_epoch().count()};
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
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
    bool ended = false;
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
                break;
            wait = static_cast<DWORD>(std::min<long long>(left.count(), 50));
        }
        if (WaitForSingleObject(process.get(), wait) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
    }
    if (!ended) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), INFINITE);
    }
    reader.join();
    run.seconds = Clock::now() - start;
    notePeak();
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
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
    return run;
}

void failStartsForTesting(int count, StartFault fault) {
    injectedFaults() = {count, fault};
}

} // namespace Tshost::Support
