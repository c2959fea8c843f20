#include "runtime/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tq {
namespace {

FileError FromErrno(int err) {
  switch (err) {
    case 0: return FileError::None;
    case ENOENT: return FileError::NotFound;
    case ENOSPC:
    case EDQUOT: return FileError::NoSpace;
    case EIO: return FileError::Io;
    case EROFS: return FileError::ReadOnly;
    case EACCES:
    case EPERM: return FileError::PermissionDenied;
    default: return FileError::Other;
  }
}

// A name that would leave the working folder is refused: names carry no folder.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
         name.find('\0') == std::string::npos;
}

bool MatchOne(const char* name, const char* nameEnd, const char* pat, const char* patEnd) {
  // Iterative wildcard match with one backtracking point per "*".
  const char* starPat = nullptr;
  const char* starName = nullptr;
  while (name != nameEnd) {
    if (pat != patEnd && (*pat == '?' || *pat == *name)) {
      ++name;
      ++pat;
    } else if (pat != patEnd && *pat == '*') {
      starPat = pat++;
      starName = name;
    } else if (starPat) {
      pat = starPat + 1;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (pat != patEnd && *pat == '*') ++pat;
  return pat == patEnd;
}

}  // namespace

const char* FileErrorName(FileError error) {
  switch (error) {
    case FileError::None: return "none";
    case FileError::NotFound: return "not found";
    case FileError::NoSpace: return "no space";
    case FileError::Io: return "I/O error";
    case FileError::ReadOnly: return "read-only";
    case FileError::PermissionDenied: return "permission denied";
    case FileError::Other: return "other";
  }
  return "other";
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  size_t start = 0;
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    if (end > start && MatchOne(name.data(), name.data() + name.size(), pattern.data() + start,
                                pattern.data() + end))
      return true;
    start = end + 1;
  }
  return false;
}

DiskFileSystem::DiskFileSystem() = default;
DiskFileSystem::DiskFileSystem(std::string folder) : folder_(std::move(folder)) {}

std::string DiskFileSystem::PathOf(const std::string& name) const {
  return folder_.empty() ? name : folder_ + "/" + name;
}

FileSystem::Opened DiskFileSystem::OpenRead(const std::string& name) {
  if (!IsPlainName(name)) return {kNoHandle, FileError::NotFound};
  const int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {kNoHandle, FromErrno(errno)};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kNoHandle, FileError::Other};
  }
  return {fd, FileError::None};
}

FileSystem::Opened DiskFileSystem::OpenWrite(const std::string& name) {
  if (!IsPlainName(name)) return {kNoHandle, FileError::PermissionDenied};
  const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return {kNoHandle, FromErrno(errno)};
  return {fd, FileError::None};
}

FileSystem::Transferred DiskFileSystem::Read(Handle handle, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(handle, buffer, size);
    if (n >= 0) return {static_cast<size_t>(n), FileError::None};
    if (errno != EINTR) return {0, FromErrno(errno)};
  }
}

FileSystem::Transferred DiskFileSystem::Write(Handle handle, const char* data, size_t size) {
  for (;;) {
    const ssize_t n = ::write(handle, data, size);
    if (n >= 0) return {static_cast<size_t>(n), FileError::None};
    if (errno != EINTR) return {0, FromErrno(errno)};
  }
}

FileError DiskFileSystem::Sync(Handle handle) {
  return ::fsync(handle) == 0 ? FileError::None : FromErrno(errno);
}

FileError DiskFileSystem::Close(Handle handle) {
  // Linux releases the descriptor even when close reports an error; never retry it.
  return ::close(handle) == 0 ? FileError::None : FromErrno(errno);
}

FileError DiskFileSystem::Rename(const std::string& from, const std::string& to) {
  if (!IsPlainName(from) || !IsPlainName(to)) return FileError::PermissionDenied;
  return ::rename(PathOf(from).c_str(), PathOf(to).c_str()) == 0 ? FileError::None
                                                                  : FromErrno(errno);
}

FileError DiskFileSystem::Remove(const std::string& name) {
  if (!IsPlainName(name)) return FileError::PermissionDenied;
  return ::unlink(PathOf(name).c_str()) == 0 ? FileError::None : FromErrno(errno);
}

FileError DiskFileSystem::SyncFolder() {
  const int fd = ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  const FileError result = ::fsync(fd) == 0 ? FileError::None : FromErrno(errno);
  ::close(fd);
  return result;
}

bool DiskFileSystem::Exists(const std::string& name) {
  if (!IsPlainName(name)) return false;
  struct stat st {};
  return ::lstat(PathOf(name).c_str(), &st) == 0;
}

std::vector<std::string> DiskFileSystem::RegularFiles() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder_.empty() ? "." : folder_.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::stat(PathOf(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace tq
