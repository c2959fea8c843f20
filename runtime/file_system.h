#pragma once
// The working folder as the core sees it: the few file calls the text files, the settings and
// the card are built from. Every call returns its failure as a value. The disk implementation
// makes the POSIX calls; tests put an implementation in its place that fails any call.

#include <cstddef>
#include <string>
#include <vector>

namespace tq {

enum class FileError {
  None,
  NotFound,          // no such file
  NoSpace,           // the disk is full, or a write was short
  Io,                // the device failed
  ReadOnly,          // the folder or the file system is read-only
  PermissionDenied,  // not allowed
  Other,
};

// A short English name of the error, for tests and diagnostics.
const char* FileErrorName(FileError error);

class FileSystem {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;

  struct Opened {
    Handle handle = kNoHandle;
    FileError error = FileError::None;
  };
  struct Transferred {
    size_t bytes = 0;
    FileError error = FileError::None;
  };

  virtual ~FileSystem() = default;

  // Names carry no folder: every file lives in the working folder.
  virtual Opened OpenRead(const std::string& name) = 0;
  virtual Opened OpenWrite(const std::string& name) = 0;  // creates, or empties an existing file
  virtual Transferred Read(Handle handle, char* buffer, size_t size) = 0;  // 0 bytes at the end
  virtual Transferred Write(Handle handle, const char* data, size_t size) = 0;  // may be short
  virtual FileError Sync(Handle handle) = 0;
  virtual FileError Close(Handle handle) = 0;
  virtual FileError Rename(const std::string& from, const std::string& to) = 0;  // replaces `to`
  virtual FileError Remove(const std::string& name) = 0;
  virtual FileError SyncFolder() = 0;  // makes renames and removals durable
  virtual bool Exists(const std::string& name) = 0;
  virtual std::vector<std::string> RegularFiles() = 0;  // the names of the folder's files
};

// The working folder on disk: the current folder of the process, or `folder` when given.
class DiskFileSystem final : public FileSystem {
 public:
  DiskFileSystem();
  explicit DiskFileSystem(std::string folder);

  Opened OpenRead(const std::string& name) override;
  Opened OpenWrite(const std::string& name) override;
  Transferred Read(Handle handle, char* buffer, size_t size) override;
  Transferred Write(Handle handle, const char* data, size_t size) override;
  FileError Sync(Handle handle) override;
  FileError Close(Handle handle) override;
  FileError Rename(const std::string& from, const std::string& to) override;
  FileError Remove(const std::string& name) override;
  FileError SyncFolder() override;
  bool Exists(const std::string& name) override;
  std::vector<std::string> RegularFiles() override;

 private:
  std::string PathOf(const std::string& name) const;
  std::string folder_;  // empty: the current folder
};

// Whether `name` matches `pattern`: "*" stands for any run of characters, "?" for one;
// letter case counts, as names on this system do. Several patterns may be joined by ";".
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace tq
