#include "runtime/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

namespace tq {
namespace {

// The lock file's permissions: read and write for each class of users that may write the
// folder, nothing for the others, so that only a writer opens it.
mode_t LockFileMode(mode_t folderMode) {
  mode_t mode = 0;
  if (folderMode & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (folderMode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (folderMode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

// Opens the lock file for writing, never through a link nor anything but a regular file;
// makes it when it is not there yet. -1 when it cannot be had.
int OpenLockFile(const std::string& path, mode_t folderMode) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const mode_t mode = LockFileMode(folderMode);
  int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, mode);
  if (fd >= 0) {
    ::fchmod(fd, mode);  // whatever the umask took away or let through
    return fd;
  }
  if (errno != EEXIST) return -1;
  fd = ::open(path.c_str(), kFlags);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The lock files this process's FolderLocks hold, by device and inode.
std::mutex heldMutex;
std::vector<std::pair<unsigned long long, unsigned long long>> held;

}  // namespace

int OpenFolderLockFile(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  return OpenLockFile(dir + "/" + kFolderLockFileName, st.st_mode);
}

bool HeldByThisProgram(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const std::lock_guard<std::mutex> guard(heldMutex);
  return std::find(held.begin(), held.end(),
                   std::make_pair(static_cast<unsigned long long>(st.st_dev),
                                  static_cast<unsigned long long>(st.st_ino))) != held.end();
}

bool FolderHeldByThisProgram(const std::string& folder) {
  {
    const std::lock_guard<std::mutex> guard(heldMutex);
    if (held.empty()) return false;
  }
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kFolderLockFileName;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::lock_guard<std::mutex> guard(heldMutex);
  return std::find(held.begin(), held.end(),
                   std::make_pair(static_cast<unsigned long long>(st.st_dev),
                                  static_cast<unsigned long long>(st.st_ino))) != held.end();
}

FolderLock::FolderLock(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  // A folder that may be entered but not read is still found and locked.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  folderId_ = std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
  fd_ = OpenLockFile(dir + "/" + kFolderLockFileName, st.st_mode);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Held;
    struct stat file {};
    if (::fstat(fd_, &file) == 0) {
      device_ = static_cast<unsigned long long>(file.st_dev);
      inode_ = static_cast<unsigned long long>(file.st_ino);
      const std::lock_guard<std::mutex> guard(heldMutex);
      held.emplace_back(device_, inode_);
    }
  } else if (errno == EWOULDBLOCK) {
    state_ = State::HeldElsewhere;
  }
}

FolderLock::~FolderLock() {
  if (state_ == State::Held) {
    const std::lock_guard<std::mutex> guard(heldMutex);
    const auto at = std::find(held.begin(), held.end(), std::make_pair(device_, inode_));
    if (at != held.end()) held.erase(at);
  }
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

}  // namespace tq
