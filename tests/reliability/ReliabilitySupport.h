#pragma once

// Helpers of the reliability suite: the process's memory as the kernel and the allocator see it,
// and a host's way of driving a composite.

#include "norvik/collector/EvidenceCollector.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Reliability {

/// Whether the program runs under AddressSanitizer or ThreadSanitizer, whose shadow memory and
/// quarantine make resident memory say nothing about leaks.
bool sanitized();

/// Resident memory now, in KiB; -1 when /proc cannot tell.
long residentKb();
/// Peak resident memory since the last `resetPeak`, in KiB; -1 when /proc cannot tell.
long peakResidentKb();
/// Starts a new peak at the current resident memory; false when the kernel does not allow it.
bool resetPeak();
/// Bytes the allocator has handed out and not taken back.
std::size_t heapInUse();

/// Gives `collector` the parameter `name` = `value` as a host does, through two StringRefs.
bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value);

/// The characters of a StringRef answered by a collector.
std::u16string text(const Norvik::StringRef& ref);

/// Whether PEEC_RELIABILITY_QUICK asks for fewer cycles (valgrind runs).
bool quick();
/// A cycle count divided by PEEC_RELIABILITY_QUICK, at least 1.
int cycles(int full);

} // namespace Reliability
