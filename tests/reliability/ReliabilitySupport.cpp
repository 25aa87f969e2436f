/*
 * Measures the process's memory, sets a collector's parameters and scales test cycles. The
 * resident figures come from /proc/self/status through statusKb, and resetPeak restarts the peak
 * that peakResidentKb reads; heapInUse asks the allocator instead. Both quick and cycles read
 * their divisor from the environment at each call.
 */
#include "ReliabilitySupport.h"

#include "common/StringFunctions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#if defined(_WIN32)
#include "common/WindowsApi.h"
#else
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PEEC_RELIABILITY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PEEC_RELIABILITY_SANITIZED 1
#endif
#endif

namespace Reliability {
namespace {

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        // With field VmRSS, the line "VmRSS:    5120 kB" gives 5120: strtol skips the blanks and
        // stops before the unit. The colon in the prefix keeps a longer field name from matching.
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

} // namespace

bool sanitized() {
#ifdef PEEC_RELIABILITY_SANITIZED
    return true;
#else
    return false;
#endif
}

long residentKb() {
    return statusKb("VmRSS");
}

long peakResidentKb() {
    return statusKb("VmHWM");
}

bool resetPeak() {
    // Writing 5 to clear_refs sets the peak resident size back to the current one.
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (file == nullptr)
        return false;
    const bool written = std::fputs("5", file) >= 0;
    // The text may sit in stdio's buffer until fclose, so that result counts too; fclose comes
    // first so that the file is closed even after a failed write.
    return std::fclose(file) == 0 && written;
}

#if defined(_WIN32)
// The C runtime allocates from the process heap: the sum of its busy blocks.
std::size_t heapInUse() {
    HANDLE heap = GetProcessHeap();
    std::size_t total = 0;
    if (!HeapLock(heap))
        return 0;
    PROCESS_HEAP_ENTRY entry{};
    // The zeroed entry starts the walk at the heap's first block, and the lock keeps other threads
    // from changing the heap meanwhile.
    while (HeapWalk(heap, &entry)) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
            total += entry.cbData;
    }
    HeapUnlock(heap);
    return total;
}
#else
std::size_t heapInUse() {
    return mallinfo2().uordblks;
}
#endif

bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value) {
    const Norvik::WideString wideName = Norvik::Text::toWide(name);
    const Norvik::WideString wideValue = Norvik::Text::toWide(value);
    return collector.setParameter(Norvik::Text::toStringRef(wideName),
                                  Norvik::Text::toStringRef(wideValue));
}

std::u16string text(const Norvik::StringRef& ref) {
    return Norvik::Text::toText(ref);
}

namespace {

int quickDivisor() {
    const char* divisor = std::getenv("PEEC_RELIABILITY_QUICK");
    // atoi gives 0 for text that is no number, which cycles() treats like 1: the full count.
    return divisor != nullptr ? std::atoi(divisor) : 1;
}

} // namespace

bool quick() {
    return quickDivisor() > 1;
}

int cycles(int full) {
    const int divisor = quickDivisor();
    if (divisor <= 1)
        return full;
    // With a divisor of 10, 200 becomes 20, while 5 would become 0 and is raised to 1.
    return full / divisor > 0 ? full / divisor : 1;
}

} // namespace Reliability
