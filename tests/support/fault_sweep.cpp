/*
 * Turns the call counts of a clean run into faults to inject: two reads give four, #1 once, #1
 * from then on, #2 once, #2 from then on.
 */
#include "tests/support/fault_sweep.h"

namespace tq::test {

std::vector<FaultyFileSystem::Fault> SweepFaults(const FaultyFileSystem& counted) {
  std::vector<FaultyFileSystem::Fault> faults;
  for (const FileOp op : kFaultOps)
    for (int n = 1; n <= counted.Calls(op); ++n)
      for (const bool persistent : {false, true})
        faults.push_back({op, n, FileError::Io, persistent});
  return faults;
}

std::string FaultName(const FaultyFileSystem::Fault& fault) {
  return std::string(FileOpName(fault.op)) + " #" + std::to_string(fault.nth) +
         (fault.persistent ? " from then on" : " once");
}

}  // namespace tq::test
