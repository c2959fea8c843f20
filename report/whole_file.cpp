#include "report/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

namespace tq::report {
namespace {

constexpr size_t kBufferBytes = 256 * 1024;
constexpr size_t kDirectBytes = 16 * 1024;  // a piece this long is written without a copy

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

WholeFile::WholeFile(std::string path) : path_(std::move(path)) {}

WholeFile::~WholeFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool WholeFile::Open() {
  const std::string folder = FolderOf(path_);
  const std::string base = BaseOf(path_);
  // A name no one else uses: the process id and a clock reading, tried again on a clash.
  const auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%llx", static_cast<int>(::getpid()),
                  (seed + attempt * 7919ull) & 0xffffffffull);
    const std::string temp = folder + "/." + base + suffix;
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      temp_ = temp;
      buffer_.reserve(kBufferBytes);
      return true;
    }
    if (errno != EEXIST) break;
  }
  error_ = errno;
  return false;
}

void WholeFile::Write(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return;
  if (bytes.size() < kDirectBytes && buffer_.size() + bytes.size() < kBufferBytes) {
    buffer_.append(bytes);
    return;
  }
  // A large piece goes out as it is, after what is buffered: no copy.
  Flush();
  Out(bytes);
}

void WholeFile::Flush() {
  Out(buffer_);
  buffer_.clear();
}

void WholeFile::Out(std::string_view bytes) {
  size_t done = 0;
  while (error_ == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
}

bool WholeFile::Commit() {
  if (fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  Flush();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (error_ == 0 && !Replace()) error_ = errno;
  if (error_ != 0) return false;
  temp_.clear();
  return true;
}

bool WholeFile::Replace() {
  // An old file in the target's place is swapped with the new one in one step, and then
  // removed under the temporary name, rather than renamed over: a rename over a file makes
  // some file systems (ext4) write the new file's data out to the disk there and then, which
  // takes longer than making the whole report. Readers see the old file or the new one, never
  // none, as with a rename. Anything else in the target's place (nothing, a link, a folder) and
  // a file system that cannot swap get the plain rename and its answer.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) == 0) {
    if (::unlink(temp_.c_str()) == 0 || errno == ENOENT) return true;
    // A folder put in the target's place since the look: swapped back, and renamed over.
    ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE);
  }
  return ::rename(temp_.c_str(), path_.c_str()) == 0;
}

}  // namespace tq::report
