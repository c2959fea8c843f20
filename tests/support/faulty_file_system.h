#pragma once
// A file system for tests that passes every call through to a real one and fails the calls a
// test chooses: the n-th call of one operation (or of any operation), once or from then on,
// with the error the test names. A short write writes half the bytes and reports success,
// as a nearly full disk does. Counting calls of a clean run first gives the range of n
// (tests/support/fault_sweep.h).

#include <map>
#include <optional>
#include <string>

#include "tests/support/forwarding_file_system.h"

namespace tq::test {

// OpenRead counts OpenReadOwn too, OpenWrite counts CreateNew and OpenAppend, Rename counts
// RenameNew.
enum class FileOp {
  OpenRead,
  OpenWrite,
  Read,
  Write,
  ShortWrite,
  Sync,
  Close,
  Rename,
  Remove,
  SyncFolder,
  Lock,
  List
};
// Every operation the fault sweeps walk over: all of them; ShortWrite counts Write calls.
inline constexpr FileOp kFaultOps[] = {FileOp::OpenRead,   FileOp::Read,       FileOp::OpenWrite,
                                       FileOp::Write,      FileOp::ShortWrite, FileOp::Sync,
                                       FileOp::Close,      FileOp::Rename,     FileOp::Remove,
                                       FileOp::SyncFolder, FileOp::Lock,       FileOp::List};
const char* FileOpName(FileOp op);

class FaultyFileSystem final : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& real) : ForwardingFileSystem(real) {}
  // When TALLYQUIN_FAULT_LOG names a file, appends the count of faults injected to it, so a
  // run of the fault tables can report how many faults it injected.
  ~FaultyFileSystem() override;

  struct Fault {
    FileOp op;
    int nth;          // 1: the first call of `op` after the fault is set
    FileError error;  // ignored for ShortWrite
    bool persistent;  // fail every call of `op` from the n-th on
  };
  void SetFault(const Fault& fault);
  void ClearFault() { fault_.reset(); }
  // Calls of each operation since construction or the last ResetCounts.
  int Calls(FileOp op) const;
  void ResetCounts();
  int FaultsInjected() const { return injected_; }
  // Bytes the reads brought in since construction.
  size_t BytesRead() const { return bytesRead_; }
  // A folder that may be entered but not read: every listing comes back empty, refused.
  bool listingFails = false;
  // Reads that bring at most this many bytes each, as a pipe or a network share may give them
  // (0: as many as the real file system gives).
  size_t mostPerRead = 0;

  Opened OpenRead(const std::string& name) override;
  Opened OpenReadOwn(const std::string& name) override;
  Opened OpenWrite(const std::string& name) override;
  Opened OpenAppend(const std::string& name) override;
  Opened CreateNew(const std::string& name) override;
  Opened Lock(const std::string& name) override;
  Transferred Read(Handle handle, char* buffer, size_t size) override;
  Transferred Write(Handle handle, const char* data, size_t size) override;
  FileError Sync(Handle handle) override;
  FileError Close(Handle handle) override;
  FileError Rename(const std::string& from, const std::string& to) override;
  FileError RenameNew(const std::string& from, const std::string& to) override;
  FileError Remove(const std::string& name) override;
  FileError SyncFolder() override;
  FolderListing List() override;

 private:
  // Counts a call of `op`; true when this call must fail.
  bool Hit(FileOp op);

  std::optional<Fault> fault_;
  std::map<FileOp, int> calls_;
  size_t bytesRead_ = 0;
  std::map<FileOp, int> sinceFault_;
  int injected_ = 0;
};

}  // namespace tq::test
