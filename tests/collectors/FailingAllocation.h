#pragma once

// A seam for the test programs that make allocations fail on purpose: the program's operator new
// fails one allocation of our choosing, counted from when it is armed.

namespace TestSupport {

/// Lets `allowed` more allocations through and fails the next one, once; with -1 (the start)
/// every allocation goes through.
void failAllocationAfter(long allowed);

/// Disarms the seam and answers whether it was still armed, that is: whether no allocation
/// failed since `failAllocationAfter`.
bool disarmAllocationFailure();

} // namespace TestSupport
