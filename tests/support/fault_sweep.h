#pragma once
// The count-then-fail sweep the fault tables share: from the calls a clean run made, the list
// of faults to run again with, the n-th call of each operation failing, once and from then on.
// Running the operation and checking what it left are the caller's.

#include <string>
#include <vector>

#include "tests/support/faulty_file_system.h"

namespace tq::test {

// For every operation of kFaultOps and every n from 1 to the calls of it that `counted` saw,
// the n-th call failing with an I/O error, once and then from then on.
std::vector<FaultyFileSystem::Fault> SweepFaults(const FaultyFileSystem& counted);
// "write #3 once", "rename #1 from then on": for a trace.
std::string FaultName(const FaultyFileSystem::Fault& fault);

}  // namespace tq::test
