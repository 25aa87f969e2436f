#include "support/RemovedOnInterrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace Tshost::Support {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlotCount = 8;
constexpr std::size_t kNameSize = 4096;

// The handler may read a slot at any moment, so a name is in place before the slot is marked
// held, and nothing in the handler allocates or locks.
struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> held{false};
    char name[kNameSize] = {};
};

Slot slots[kSlotCount];

extern "C" void removeHeldFiles(int signal) {
    const int saved = errno;
    for (Slot& slot : slots) {
        if (slot.held.load(std::memory_order_acquire))
            ::unlink(slot.name);
    }
    // Delivered with its default action once the handler returns: the usual end and status.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}

void installHandlers() {
    for (const int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = removeHeldFiles;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& name) {
    static std::once_flag installed;
    std::call_once(installed, installHandlers);
    if (name.size() >= kNameSize)
        return;
    for (int i = 0; i < kSlotCount; ++i) {
        if (slots[i].claimed.exchange(true))
            continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].held.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
    if (slot_ < 0)
        return;
    slots[slot_].held.store(false, std::memory_order_release);
    slots[slot_].claimed.store(false);
}

} // namespace Tshost::Support
