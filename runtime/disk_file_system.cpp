#include "runtime/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime/folder_lock.h"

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
    case EWOULDBLOCK: return FileError::Busy;
    // A link where none may be, a directory, a FIFO without a reader, a socket or a device.
    case ELOOP:
    case EISDIR:
    case ENOTDIR:
    case ENXIO:
    case ENODEV: return FileError::InTheWay;
    case EEXIST:
    case ENOTEMPTY: return FileError::Exists;
    default: return FileError::Other;
  }
}

// How many times a lock is taken again when the name moved on to another file meanwhile.
constexpr int kLockAttempts = 8;

// Removes the name at `path`, never what a link leads to; None when it is gone.
FileError UnlinkName(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? FileError::None : FromErrno(errno);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes the lock on an open file without waiting: None, Busy, or None where the file system
// has no such locks (a network share, say), so that nobody is kept from working there.
FileError TakeLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileError::None;
  return errno == EWOULDBLOCK ? FileError::Busy : FileError::None;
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
    case FileError::Busy: return "busy";
    case FileError::InTheWay: return "in the way";
    case FileError::Exists: return "exists";
    case FileError::LinkLoop: return "link loop";
    case FileError::Other: return "other";
  }
  return "other";
}

std::string FileErrorText(FileError error) {
  switch (error) {
    case FileError::None: return "нет ошибки";
    case FileError::NotFound: return "нет такого файла или папки";
    case FileError::NoSpace: return "диск заполнен";
    case FileError::Io: return "ошибка чтения или записи на диске";
    case FileError::ReadOnly: return "диск только для чтения";
    case FileError::PermissionDenied: return "нет доступа";
    case FileError::Busy: return "файл занят другой программой";
    case FileError::InTheWay: return "на этом месте не файл (папка, канал или устройство)";
    case FileError::Exists: return "имя уже занято";
    case FileError::LinkLoop: return "ссылки замкнуты в петлю";
    case FileError::Other: return "ошибка файловой системы";
  }
  return "ошибка файловой системы";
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

FileSystem::Opened DiskFileSystem::OpenRegular(const std::string& name, int flags, bool lock) {
  if (!IsPlainName(name)) return {kNoHandle, FileError::NotFound};
  const std::string path = PathOf(name);
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    // Without O_NONBLOCK a FIFO would keep the open waiting for a writer for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) return {kNoHandle, FromErrno(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return {kNoHandle, FileError::InTheWay};
    }
    if (!lock) return {fd, FileError::None};
    if (TakeLock(fd) == FileError::Busy && !FolderHeldByThisProgram(folder_)) {
      ::close(fd);
      return {kNoHandle, FileError::Busy};
    }
    // The lock counts only if the name still leads to the file locked: another program may
    // have put a new file in its place between the open and the lock.
    struct stat now {};
    const int named =
        (flags & O_NOFOLLOW) ? ::lstat(path.c_str(), &now) : ::stat(path.c_str(), &now);
    if (named == 0 && SameFile(st, now)) return {fd, FileError::None};
    ::close(fd);
  }
  return {kNoHandle, FileError::Busy};
}

FileSystem::Opened DiskFileSystem::OpenRead(const std::string& name) {
  return OpenRegular(name, 0, false);
}

FileSystem::Opened DiskFileSystem::OpenReadOwn(const std::string& name) {
  return OpenRegular(name, O_NOFOLLOW, true);
}

FileSystem::Opened DiskFileSystem::Lock(const std::string& name) {
  if (!IsPlainName(name)) return {kNoHandle, FileError::NotFound};
  // The folder's lock file, never the file itself: a reader of the file could lock that.
  const int fd = OpenFolderLockFile(folder_);
  // A lock file that cannot be had keeps nobody out, as the folder's lock does not.
  if (fd < 0) return {kNoHandle, FileError::None};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK || HeldByThisProgram(fd))
    return {fd, FileError::None};
  ::close(fd);
  return {kNoHandle, FileError::Busy};
}

FileSystem::Opened DiskFileSystem::OpenWrite(const std::string& name) {
  if (!IsPlainName(name)) return {kNoHandle, FileError::PermissionDenied};
  const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return {kNoHandle, FromErrno(errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kNoHandle, FileError::InTheWay};
  }
  // Emptied only once it is known to be a regular file.
  if (::ftruncate(fd, 0) != 0) {
    const FileError error = FromErrno(errno);
    ::close(fd);
    return {kNoHandle, error};
  }
  return {fd, FileError::None};
}

FileSystem::Opened DiskFileSystem::OpenAppend(const std::string& name) {
  if (!IsPlainName(name)) return {kNoHandle, FileError::PermissionDenied};
  const int fd = ::open(PathOf(name).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return {kNoHandle, errno == ELOOP ? FileError::InTheWay : FromErrno(errno)};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {kNoHandle, FileError::InTheWay};
  }
  return {fd, FileError::None};
}

FileError DiskFileSystem::ClearStale(const std::string& name) {
  const std::string path = PathOf(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? FileError::None : FromErrno(errno);
  if (S_ISLNK(st.st_mode)) return UnlinkName(path);  // whatever it points at is never touched
  if (!S_ISREG(st.st_mode)) return FileError::InTheWay;
  // A second name of a file that lives under another (a hard link, as a rename cut off half
  // way leaves one): the name goes, the file stays whole under its other name. Its lock is no
  // sign of another program, since the file may be the very one the caller holds.
  if (st.st_nlink > 1) return UnlinkName(path);
  // A regular file goes only when no running program holds it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FileError::InTheWay;
  // Where this program holds the folder, a lock on the file is a mere reader's.
  FileError result = TakeLock(fd);
  if (result == FileError::Busy && FolderHeldByThisProgram(folder_)) result = FileError::None;
  struct stat held {};
  if (result == FileError::None && ::fstat(fd, &held) == 0 && SameFile(st, held) &&
      ::unlink(path.c_str()) != 0 && errno != ENOENT)
    result = FromErrno(errno);
  ::close(fd);
  return result;
}

FileSystem::Opened DiskFileSystem::CreateNew(const std::string& name) {
  if (!IsPlainName(name)) return {kNoHandle, FileError::PermissionDenied};
  const std::string path = PathOf(name);
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0) {
      // Another program reached it first: it is theirs (unless this one holds the folder,
      // and the lock is a mere reader's).
      if (TakeLock(fd) == FileError::Busy && !FolderHeldByThisProgram(folder_)) {
        ::close(fd);
        return {kNoHandle, FileError::Busy};
      }
      return {fd, FileError::None};
    }
    if (errno != EEXIST) return {kNoHandle, FromErrno(errno)};
    const FileError cleared = ClearStale(name);
    if (cleared != FileError::None) return {kNoHandle, cleared};
  }
  return {kNoHandle, FileError::Busy};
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

FileError DiskFileSystem::RenameNew(const std::string& from, const std::string& to) {
  if (!IsPlainName(from) || !IsPlainName(to)) return FileError::PermissionDenied;
  const std::string source = PathOf(from), target = PathOf(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return FileError::None;
  if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno);
  // A file system without the flag: a hard link never replaces either.
  if (::link(source.c_str(), target.c_str()) != 0) return FromErrno(errno);
  return ::unlink(source.c_str()) == 0 ? FileError::None : FromErrno(errno);
}

FileError DiskFileSystem::Remove(const std::string& name) {
  if (!IsPlainName(name)) return FileError::PermissionDenied;
  return ::unlink(PathOf(name).c_str()) == 0 ? FileError::None : FromErrno(errno);
}

FileError DiskFileSystem::SyncFolder() {
  const int fd =
      ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  const FileError result = ::fsync(fd) == 0 ? FileError::None : FromErrno(errno);
  ::close(fd);
  return result;
}

EntryKind DiskFileSystem::Kind(const std::string& name) {
  if (!IsPlainName(name)) return EntryKind::None;
  struct stat st {};
  if (::lstat(PathOf(name).c_str(), &st) != 0) return EntryKind::None;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  return EntryKind::Other;
}

FolderListing DiskFileSystem::List() {
  FolderListing listing;
  const int dirFd =
      ::open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = dirFd >= 0 ? ::fdopendir(dirFd) : nullptr;
  if (!dir) {
    // The folder is opened through links: a loop of them is no thing in the way.
    listing.error = errno == ELOOP ? FileError::LinkLoop : FromErrno(errno);
    if (dirFd >= 0) ::close(dirFd);
    return listing;
  }
  // The folder's own full path, found once the first link asks for it.
  std::optional<std::string> real;
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    FolderEntry e;
    e.name = entry->d_name;
    if (e.name == "." || e.name == "..") continue;
    struct stat st {};
    e.link =
        entry->d_type == DT_LNK ||
        (entry->d_type == DT_UNKNOWN &&
         ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode));
    // A link is followed; one that leads nowhere stays None.
    if (::fstatat(dirFd, entry->d_name, &st, 0) == 0) {
      e.kind = S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
      e.size = static_cast<unsigned long long>(st.st_size);
      e.device = static_cast<unsigned long long>(st.st_dev);
      e.inode = static_cast<unsigned long long>(st.st_ino);
      e.folder = S_ISDIR(st.st_mode);
      e.owner = static_cast<unsigned>(st.st_uid);
      e.links = static_cast<unsigned long long>(st.st_nlink);
    }
    if (e.link) {
      if (!real) real = RealPath(folder_.empty() ? "." : folder_);
      const std::string target = RealPath(PathOf(e.name));
      const size_t slash = target.rfind('/');
      e.leavesFolder = real->empty() || target.empty() || slash == std::string::npos ||
                       target.substr(0, slash == 0 ? 1 : slash) != *real;
    }
    listing.entries.push_back(std::move(e));
    errno = 0;
  }
  if (errno != 0) listing.error = FromErrno(errno);
  ::closedir(dir);
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return listing;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string result = resolved;
  std::free(resolved);
  return result;
}

bool Exists(FileSystem& fs, const std::string& name) { return fs.Kind(name) != EntryKind::None; }

std::vector<std::string> RegularFiles(FileSystem& fs) {
  std::vector<std::string> names;
  for (FolderEntry& entry : fs.List().entries)
    if (entry.kind == EntryKind::File) names.push_back(std::move(entry.name));
  return names;
}

std::optional<std::string> ReadFileUpTo(FileSystem& fs, const std::string& name, size_t most,
                                        bool own) {
  const auto opened = own ? fs.OpenReadOwn(name) : fs.OpenRead(name);
  if (opened.error != FileError::None) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  bool failed = false;
  while (bytes.size() <= most) {
    const auto got =
        fs.Read(opened.handle, buffer, std::min(sizeof buffer, most + 1 - bytes.size()));
    if (got.error != FileError::None) {
      failed = true;
      break;
    }
    if (got.bytes == 0) break;
    bytes.append(buffer, got.bytes);
  }
  fs.Close(opened.handle);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace tq
