#include "support/RemovedOnInterrupt.h"

#include "common/StringFunctions.h"
#include "common/WindowsApi.h"

#include <map>
#include <mutex>

namespace Tshost::Support {
namespace {

// The console runs its handlers on a thread of their own, so a lock is enough here.
std::mutex& heldLock() {
    static std::mutex lock;
    return lock;
}

std::map<int, std::wstring>& heldFiles() {
    static std::map<int, std::wstring> files;
    return files;
}

BOOL WINAPI removeHeldFiles(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
        event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        const std::lock_guard<std::mutex> lock(heldLock());
        // The files are open with FILE_SHARE_DELETE: they go once the process has closed them.
        for (const auto& held : heldFiles())
            DeleteFileW(held.second.c_str());
    }
    // The next handler, the system's, ends the process as usual.
    return FALSE;
}

} // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& name) {
    static std::once_flag installed;
    std::call_once(installed, [] { SetConsoleCtrlHandler(removeHeldFiles, TRUE); });
    std::u16string utf16;
    std::size_t bad = 0;
    if (!Norvik::Text::fromUtf8(name, utf16, bad))
        return;
    const Norvik::WideString wide = Norvik::Text::toWide(utf16);
    const std::lock_guard<std::mutex> lock(heldLock());
    static int next = 0;
    slot_ = next++;
    heldFiles()[slot_] = std::wstring(wide.begin(), wide.end());
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
    if (slot_ < 0)
        return;
    const std::lock_guard<std::mutex> lock(heldLock());
    heldFiles().erase(slot_);
}

} // namespace Tshost::Support
