#pragma once
// A file system that stops dead after a number of calls, as a killed process or a machine that
// loses power does: the first calls pass through, every later one fails and reaches nothing.
// Closing still releases the descriptor, which goes with the process. Counting the calls of a
// whole run first gives the points to stop at.

#include <functional>

#include "tests/support/forwarding_file_system.h"

namespace tq::test {

class StoppingFileSystem final : public ForwardingFileSystem {
 public:
  StoppingFileSystem(FileSystem& real, int callsBeforeStop)
      : ForwardingFileSystem(real), callsBeforeStop_(callsBeforeStop) {}
  // Every call asked for, those after the stop included.
  int Calls() const { return calls_; }

  Opened OpenRead(const std::string& n) override {
    return Alive() ? real_.OpenRead(n) : Opened{kNoHandle, FileError::Io};
  }
  Opened OpenReadOwn(const std::string& n) override {
    return Alive() ? real_.OpenReadOwn(n) : Opened{kNoHandle, FileError::Io};
  }
  Opened OpenWrite(const std::string& n) override {
    return Alive() ? real_.OpenWrite(n) : Opened{kNoHandle, FileError::Io};
  }
  Opened OpenAppend(const std::string& n) override {
    return Alive() ? real_.OpenAppend(n) : Opened{kNoHandle, FileError::Io};
  }
  Opened CreateNew(const std::string& n) override {
    return Alive() ? real_.CreateNew(n) : Opened{kNoHandle, FileError::Io};
  }
  Opened Lock(const std::string& n) override {
    return Alive() ? real_.Lock(n) : Opened{kNoHandle, FileError::Io};
  }
  Transferred Read(Handle h, char* b, size_t s) override {
    return Alive() ? real_.Read(h, b, s) : Transferred{0, FileError::Io};
  }
  Transferred Write(Handle h, const char* d, size_t s) override {
    return Alive() ? real_.Write(h, d, s) : Transferred{0, FileError::Io};
  }
  FileError Sync(Handle h) override { return Alive() ? real_.Sync(h) : FileError::Io; }
  FileError Close(Handle h) override {
    const bool alive = Alive();
    const FileError closed = real_.Close(h);
    return alive ? closed : FileError::Io;
  }
  FileError Rename(const std::string& f, const std::string& t) override {
    return Alive() ? real_.Rename(f, t) : FileError::Io;
  }
  FileError RenameNew(const std::string& f, const std::string& t) override {
    return Alive() ? real_.RenameNew(f, t) : FileError::Io;
  }
  FileError Remove(const std::string& n) override {
    return Alive() ? real_.Remove(n) : FileError::Io;
  }
  FileError SyncFolder() override { return Alive() ? real_.SyncFolder() : FileError::Io; }
  FolderListing List() override {
    return Alive() ? real_.List() : FolderListing{FileError::Io, {}};
  }

 private:
  bool Alive() { return ++calls_ <= callsBeforeStop_; }

  int callsBeforeStop_;
  int calls_ = 0;
};

// The calls `run` makes through `real` when nothing stops it: a kill sweep stops a run after
// each number of calls up to this.
inline int CallsOfAWholeRun(FileSystem& real, const std::function<void(FileSystem&)>& run) {
  StoppingFileSystem counting(real, 1 << 30);
  run(counting);
  return counting.Calls();
}

}  // namespace tq::test
