#pragma once
// One running program per working folder: an exclusive kernel lock (flock) on the folder's lock
// file, taken at start and held for the life of the process. The kernel drops it when the
// process ends, however it ends, so a crash or a power cut never keeps a pupil out. The lock
// file holds nothing; only those who may write the folder may open it, so someone who may
// merely read the folder cannot take the lock and keep the pupil out. The hosts decide what a
// second start does.

#include <string>

namespace tq {

// What the pupil is told (UTF-8) when the program is started a second time in one folder and
// the running window cannot be brought to the front.
inline constexpr const char* kAlreadyOpenText = "Программа уже открыта в этой папке.";

// The lock file in the working folder; empty, hidden from the usual listings.
inline constexpr const char* kFolderLockFileName = ".zolv.lock";

// Opens the lock file of `folder` (the current folder when empty) for writing, never through a
// link nor anything but a regular file, making it when it is missing, open only to those who
// may write the folder. -1 when it cannot be had.
int OpenFolderLockFile(const std::string& folder);
// Whether a FolderLock of this process holds the lock file open at `fd`: this program owns the
// folder, and whatever it locks in it is its own.
bool HeldByThisProgram(int fd);
// Whether a FolderLock of this process holds the lock file of `folder` (the current folder when
// empty): no other program of ours works there, so no lock on a file in it is one of theirs.
bool FolderHeldByThisProgram(const std::string& folder);

class FolderLock {
 public:
  enum class State {
    Held,           // this process holds the folder
    HeldElsewhere,  // another running program holds it
    // The folder cannot be locked here: a share without locks, a folder this user may not
    // write, or a lock file someone else made that this user may not open. Nobody is kept out.
    Unsupported,
  };

  // Takes the lock on `folder` (the current folder when empty) without waiting.
  explicit FolderLock(const std::string& folder = {});
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  // Names the folder itself (its device and inode), the same for every path that leads to it;
  // empty when the folder cannot be found.
  const std::string& FolderId() const { return folderId_; }

 private:
  int fd_ = -1;
  unsigned long long device_ = 0, inode_ = 0;  // the lock file's, while held
  State state_ = State::Unsupported;
  std::string folderId_;
};

}  // namespace tq
