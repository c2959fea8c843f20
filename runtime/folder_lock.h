#pragma once
// One running program per working folder: an exclusive kernel lock (flock) on the folder itself,
// taken at start and held for the life of the process. The kernel drops it when the process
// ends, however it ends, so a crash or a power cut never keeps a pupil out; nothing is written
// into the folder for it. The hosts decide what a second start does.

#include <string>

namespace tq {

// What the pupil is told (UTF-8) when the program is started a second time in one folder and
// the running window cannot be brought to the front.
inline constexpr const char* kAlreadyOpenText = "Программа уже открыта в этой папке.";

class FolderLock {
 public:
  enum class State {
    Held,           // this process holds the folder
    HeldElsewhere,  // another running program holds it
    Unsupported,    // the folder cannot be locked here (a network share, say): nobody is kept out
  };

  // Takes the lock on `folder` (the current folder when empty) without waiting.
  explicit FolderLock(const std::string& folder = {});
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  // Names the folder itself (its device and inode), the same for every path that leads to it;
  // empty when the folder cannot be opened.
  const std::string& FolderId() const { return folderId_; }

 private:
  int fd_ = -1;
  State state_ = State::Unsupported;
  std::string folderId_;
};

}  // namespace tq
