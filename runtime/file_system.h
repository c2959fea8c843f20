#pragma once
// The working folder as the core sees it: the few file calls the text files, the settings and
// the card are built from. Every call returns its failure as a value. The disk implementation
// makes the POSIX calls; tests put an implementation in its place that fails any call.
// Opening never blocks and never takes in anything but a regular file; a temporary file is
// always created new, never through a link; locks keep two programs off one file.

#include <cstddef>
#include <optional>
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
  Busy,              // another program holds the file locked for its own work
  InTheWay,          // the name holds something that is not a regular file of ours
  Exists,            // the name is taken (a rename that must not replace anything)
  LinkLoop,          // a folder's path is links that lead round to themselves
  Other,
};

// What stands at a name, without following a link.
enum class EntryKind { None, File, Link, Other };

// One entry of the folder as a listing sees it, a link followed: File for a regular file (also
// one reached through a link), Other for anything else, None for a link that leads nowhere.
// `device` and `inode` name the file itself, the same through every link to it.
// `link`: the name is a symbolic link; `leavesFolder`: a link that does not end at a file of
// this very folder (it leads to another folder, or nowhere). `owner` and `links` (the count of
// hard links) are those of what the name leads to.
struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::None;
  unsigned long long size = 0, device = 0, inode = 0;
  bool link = false, leavesFolder = false;
  bool folder = false;  // what the name leads to is a folder
  unsigned owner = 0;
  unsigned long long links = 0;
};
struct FolderListing {
  FileError error = FileError::None;  // the folder could not be listed (whole or in part)
  std::vector<FolderEntry> entries;   // sorted by name
};

// A short English name of the error, for tests and diagnostics.
const char* FileErrorName(FileError error);
// What the error means, in Russian (UTF-8), as the teacher's programs say it on standard error
// and on their pages: "нет такого файла или папки", "нет доступа".
std::string FileErrorText(FileError error);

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
  // A file to read; a link is followed (a card or settings file may be one). Anything but a
  // regular file is refused with InTheWay.
  virtual Opened OpenRead(const std::string& name) = 0;
  // A temporary file of ours to read: a link is refused as well (InTheWay), and the file is
  // locked while open, Busy when another program holds it.
  virtual Opened OpenReadOwn(const std::string& name) = 0;
  virtual Opened OpenWrite(const std::string& name) = 0;  // creates, or empties an existing file
  // A regular file to add to at its end, created when there is none; a link is refused
  // (InTheWay), and every write lands at the end whatever another writer did.
  virtual Opened OpenAppend(const std::string& name) {
    (void)name;
    return {kNoHandle, FileError::Other};
  }
  // A new temporary file to write, locked while open: never through a link, never over an
  // existing entry. A stale one left by a crash (a regular file nobody holds, or a link, whose
  // target is never touched) is cleared first; anything else there gives InTheWay, one that
  // another program holds Busy.
  virtual Opened CreateNew(const std::string& name) = 0;
  // Locks the file `name` against the other programs of ours that lock a file of the folder,
  // for as long as the handle is open: Busy when one holds it. The lock is taken on an object
  // only the folder's writers may open, never on the file, which mere readers may lock. Where
  // no lock is to be had (a share without locks, a lock file this user may not open) nobody
  // is kept out: None without a handle.
  virtual Opened Lock(const std::string& name) = 0;
  virtual Transferred Read(Handle handle, char* buffer, size_t size) = 0;  // 0 bytes at the end
  virtual Transferred Write(Handle handle, const char* data, size_t size) = 0;  // may be short
  virtual FileError Sync(Handle handle) = 0;
  virtual FileError Close(Handle handle) = 0;
  virtual FileError Rename(const std::string& from, const std::string& to) = 0;  // replaces `to`
  // A rename that never replaces: Exists when `to` is taken.
  virtual FileError RenameNew(const std::string& from, const std::string& to) = 0;
  virtual FileError Remove(const std::string& name) = 0;  // the entry itself, never a link's target
  virtual FileError SyncFolder() = 0;                     // makes renames and removals durable
  virtual EntryKind Kind(const std::string& name) = 0;
  // Every entry of the folder; nothing is opened but the folder.
  virtual FolderListing List() = 0;
};

// The working folder on disk: the current folder of the process, or `folder` when given.
class DiskFileSystem final : public FileSystem {
 public:
  DiskFileSystem();
  explicit DiskFileSystem(std::string folder);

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
  EntryKind Kind(const std::string& name) override;
  FolderListing List() override;

 private:
  std::string PathOf(const std::string& name) const;
  // Opens `name` for reading without blocking; a regular file only; locked when `lock`.
  Opened OpenRegular(const std::string& name, int flags, bool lock);
  // Removes a stale entry at a temporary name when that is safe: None when it is gone.
  FileError ClearStale(const std::string& name);
  std::string folder_;  // empty: the current folder
};

// The folder part and the name part of a path ("." when there is no folder): the folder to
// give a DiskFileSystem and the name to give its calls.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// The full path of `path`, every link resolved; empty when it leads nowhere.
std::string RealPath(const std::string& path);

// Whether anything stands at `name`, a link to nothing included.
bool Exists(FileSystem& fs, const std::string& name);
// The names of the folder's regular files (one reached through a link included), sorted; none
// when the folder cannot be listed.
std::vector<std::string> RegularFiles(FileSystem& fs);

// Whether `name` matches `pattern`: "*" stands for any run of characters, "?" for one;
// letter case counts, as names on this system do. Several patterns may be joined by ";".
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The content of the small file `name`, read to its end but never past `most` + 1 bytes: a
// result longer than `most` says that the file is longer. None when it cannot be opened or a
// read fails. `own`: a temporary of ours, opened as OpenReadOwn opens it.
std::optional<std::string> ReadFileUpTo(FileSystem& fs, const std::string& name, size_t most,
                                        bool own = false);

}  // namespace tq
