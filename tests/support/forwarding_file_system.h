#pragma once
// A file system for tests that hands every call on to a real one. The test file systems that
// fail, stop or change a few calls derive from it and override only those calls, so a change
// of the port is followed here once.

#include <string>

#include "runtime/file_system.h"

namespace tq::test {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& real) : real_(real) {}

  Opened OpenRead(const std::string& name) override { return real_.OpenRead(name); }
  Opened OpenReadOwn(const std::string& name) override { return real_.OpenReadOwn(name); }
  Opened OpenWrite(const std::string& name) override { return real_.OpenWrite(name); }
  Opened OpenAppend(const std::string& name) override { return real_.OpenAppend(name); }
  Opened CreateNew(const std::string& name) override { return real_.CreateNew(name); }
  Opened Lock(const std::string& name) override { return real_.Lock(name); }
  Transferred Read(Handle handle, char* buffer, size_t size) override {
    return real_.Read(handle, buffer, size);
  }
  Transferred Write(Handle handle, const char* data, size_t size) override {
    return real_.Write(handle, data, size);
  }
  FileError Sync(Handle handle) override { return real_.Sync(handle); }
  FileError Close(Handle handle) override { return real_.Close(handle); }
  FileError Rename(const std::string& from, const std::string& to) override {
    return real_.Rename(from, to);
  }
  FileError RenameNew(const std::string& from, const std::string& to) override {
    return real_.RenameNew(from, to);
  }
  FileError Remove(const std::string& name) override { return real_.Remove(name); }
  FileError SyncFolder() override { return real_.SyncFolder(); }
  EntryKind Kind(const std::string& name) override { return real_.Kind(name); }
  FolderListing List() override { return real_.List(); }

 protected:
  FileSystem& real_;
};

}  // namespace tq::test
