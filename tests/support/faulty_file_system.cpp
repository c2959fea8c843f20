/*
 * Puts a counter in front of a real file system and turns chosen calls into failures. Each
 * overridden operation first asks Hit, which counts the call and decides its fate; a failing call
 * returns the fault's error, mostly without reaching the real file system, and any other is
 * forwarded. Hit returns true only while a fault is set, so the operations may read fault_ after
 * it without a check of their own.
 */
#include "tests/support/faulty_file_system.h"

#include <cstdlib>
#include <fstream>

namespace tq::test {

FaultyFileSystem::~FaultyFileSystem() {
  const char* log = std::getenv("TALLYQUIN_FAULT_LOG");
  // Appending lets many instances share one log, one line each; an instance that injected nothing
  // adds no line.
  if (log && *log && injected_ > 0) std::ofstream(log, std::ios::app) << injected_ << '\n';
}

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::OpenRead: return "open-read";
    case FileOp::OpenWrite: return "open-write";
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::ShortWrite: return "short-write";
    case FileOp::Sync: return "sync";
    case FileOp::Close: return "close";
    case FileOp::Rename: return "rename";
    case FileOp::Remove: return "delete";
    case FileOp::SyncFolder: return "sync-folder";
    case FileOp::Lock: return "lock";
    case FileOp::List: return "list";
  }
  return "?";
}

void FaultyFileSystem::SetFault(const Fault& fault) {
  fault_ = fault;
  // Restarts the count towards nth, so calls made before the fault was set don't use it up; calls_
  // and injected_ run on.
  sinceFault_.clear();
}

int FaultyFileSystem::Calls(FileOp op) const {
  // Hit is never called with ShortWrite, so calls_ has no entry for it and the Write count stands
  // in.
  const auto it = calls_.find(op == FileOp::ShortWrite ? FileOp::Write : op);
  return it == calls_.end() ? 0 : it->second;
}

void FaultyFileSystem::ResetCounts() { calls_.clear(); }

bool FaultyFileSystem::Hit(FileOp op) {
  ++calls_[op];
  if (!fault_) return false;
  const FileOp watched = fault_->op == FileOp::ShortWrite ? FileOp::Write : fault_->op;
  if (watched != op) return false;
  // Only calls of the watched operation advance n. With nth 3, calls 1 and 2 pass and call 3
  // fails; call 4 passes again unless the fault is persistent.
  const int n = ++sinceFault_[op];
  const bool fail = fault_->persistent ? n >= fault_->nth : n == fault_->nth;
  if (fail) ++injected_;
  return fail;
}

FileSystem::Opened FaultyFileSystem::OpenRead(const std::string& name) {
  if (Hit(FileOp::OpenRead)) return {kNoHandle, fault_->error};
  return real_.OpenRead(name);
}

FileSystem::Opened FaultyFileSystem::OpenWrite(const std::string& name) {
  if (Hit(FileOp::OpenWrite)) return {kNoHandle, fault_->error};
  return real_.OpenWrite(name);
}

FileSystem::Opened FaultyFileSystem::OpenReadOwn(const std::string& name) {
  // Shares its count with OpenRead: with nth 2, the second open of either kind fails.
  if (Hit(FileOp::OpenRead)) return {kNoHandle, fault_->error};
  return real_.OpenReadOwn(name);
}

FileSystem::Opened FaultyFileSystem::OpenAppend(const std::string& name) {
  if (Hit(FileOp::OpenWrite)) return {kNoHandle, fault_->error};
  return real_.OpenAppend(name);
}

FileSystem::Opened FaultyFileSystem::CreateNew(const std::string& name) {
  if (Hit(FileOp::OpenWrite)) return {kNoHandle, fault_->error};
  return real_.CreateNew(name);
}

FolderListing FaultyFileSystem::List() {
  if (Hit(FileOp::List)) return {fault_->error, {}};
  // Comes after Hit, so a listing refused here still counts as a List call but not as an injected
  // fault.
  if (listingFails) return {FileError::PermissionDenied, {}};
  return real_.List();
}

FileSystem::Opened FaultyFileSystem::Lock(const std::string& name) {
  if (Hit(FileOp::Lock)) return {kNoHandle, fault_->error};
  return real_.Lock(name);
}

FileSystem::Transferred FaultyFileSystem::Read(Handle handle, char* buffer, size_t size) {
  if (Hit(FileOp::Read)) return {0, fault_->error};
  if (mostPerRead > 0 && size > mostPerRead) size = mostPerRead;
  const Transferred got = real_.Read(handle, buffer, size);
  bytesRead_ += got.bytes;
  return got;
}

FileSystem::Transferred FaultyFileSystem::Write(Handle handle, const char* data, size_t size) {
  if (Hit(FileOp::Write)) {
    // Half is rounded down: 5 bytes become 2, and 1 becomes 0. The result is the real file
    // system's own, so the caller must compare the byte count to notice.
    if (fault_->op == FileOp::ShortWrite) return real_.Write(handle, data, size / 2);
    return {0, fault_->error};
  }
  return real_.Write(handle, data, size);
}

FileError FaultyFileSystem::Sync(Handle handle) {
  if (Hit(FileOp::Sync)) return fault_->error;
  return real_.Sync(handle);
}

FileError FaultyFileSystem::Close(Handle handle) {
  if (Hit(FileOp::Close)) {
    // The descriptor is gone even when close fails, as on Linux.
    real_.Close(handle);
    // The real close's own result is dropped in favour of the fault's error.
    return fault_->error;
  }
  return real_.Close(handle);
}

FileError FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Hit(FileOp::Rename)) return fault_->error;
  return real_.Rename(from, to);
}

FileError FaultyFileSystem::RenameNew(const std::string& from, const std::string& to) {
  if (Hit(FileOp::Rename)) return fault_->error;
  return real_.RenameNew(from, to);
}

FileError FaultyFileSystem::Remove(const std::string& name) {
  if (Hit(FileOp::Remove)) return fault_->error;
  return real_.Remove(name);
}

FileError FaultyFileSystem::SyncFolder() {
  if (Hit(FileOp::SyncFolder)) return fault_->error;
  return real_.SyncFolder();
}

}  // namespace tq::test
