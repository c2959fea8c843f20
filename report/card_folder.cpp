#include "report/card_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tq::report {
namespace {

constexpr std::string_view kCardExtension = ".xls";
constexpr std::string_view kCopySuffix = "_.xls";

// The kind of what stands under `name`: a link is followed, so a link to a regular file is a
// card and a link to anything else is not. Nothing is opened.
bool StatEntry(int dirFd, const char* name, struct stat& st, int& error) {
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    return false;
  }
  if (S_ISLNK(st.st_mode) && ::fstatat(dirFd, name, &st, 0) != 0) {
    error = errno;
    return false;
  }
  return true;
}

}  // namespace

bool IsPupilName(std::string_view name) {
  if (name.empty() || name.size() > 12) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

FolderListing ListFolder(const std::string& folder) {
  FolderListing listing;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = dirFd >= 0 ? ::fdopendir(dirFd) : nullptr;
  if (!dir) {
    listing.readable = false;
    listing.error = errno;
    if (dirFd >= 0) ::close(dirFd);
    return listing;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.ends_with(kCopySuffix) &&
        IsPupilName(name.substr(0, name.size() - kCopySuffix.size()))) {
      listing.leftOverCopies.emplace_back(name);
      continue;
    }
    if (!name.ends_with(kCardExtension)) continue;
    const std::string_view pupil = name.substr(0, name.size() - kCardExtension.size());
    if (!IsPupilName(pupil)) continue;
    FoundCard card;
    card.pupil = pupil;
    card.fileName = name;
    struct stat st {};
    if (!StatEntry(dirFd, entry->d_name, st, card.error)) {
      card.problem = CardProblem::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
      card.problem = CardProblem::NotAFile;
    } else {
      card.size = static_cast<uint64_t>(st.st_size);
      if (card.size > kMaxCardBytes) card.problem = CardProblem::TooLarge;
    }
    listing.cards.push_back(std::move(card));
    errno = 0;
  }
  if (errno != 0) {
    listing.readable = false;
    listing.error = errno;
  }
  ::closedir(dir);
  std::sort(listing.cards.begin(), listing.cards.end(),
            [](const FoundCard& a, const FoundCard& b) { return a.fileName < b.fileName; });
  std::sort(listing.leftOverCopies.begin(), listing.leftOverCopies.end());
  return listing;
}

bool ReadCard(const std::string& folder, FoundCard& card, std::string& bytes) {
  // `bytes` keeps its length from the card before until the end, so that only room beyond it
  // is cleared before the read fills it.
  auto fail = [&] {
    bytes.clear();
    return false;
  };
  if (card.problem != CardProblem::None) return fail();
  const std::string path = folder + "/" + card.fileName;
  // Checked again just before opening, and opened without blocking, so that something put in
  // the card's place since the listing (a FIFO, say) cannot make the report wait.
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) {
    card.problem = CardProblem::Unreadable;
    card.error = errno;
    return fail();
  }
  if (!S_ISREG(before.st_mode)) {
    card.problem = CardProblem::NotAFile;
    return fail();
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    card.problem = CardProblem::Unreadable;
    card.error = errno;
    return fail();
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != before.st_ino ||
      st.st_dev != before.st_dev) {
    ::close(fd);
    card.problem = CardProblem::NotAFile;
    return fail();
  }
  card.size = static_cast<uint64_t>(st.st_size);
  if (card.size > kMaxCardBytes) {
    ::close(fd);
    card.problem = CardProblem::TooLarge;
    return fail();
  }
  // Read to the end, whatever the size said: a card that grows while it is read is cut at the
  // limit and counted too large. Room for one more byte than the size: the end is seen in one
  // read.
  if (bytes.size() < card.size + 1) bytes.resize(static_cast<size_t>(card.size) + 1);
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (bytes.size() > kMaxCardBytes) {
        card.problem = CardProblem::TooLarge;
        break;
      }
      bytes.resize(std::min<size_t>(bytes.size() * 2, kMaxCardBytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      card.problem = CardProblem::Unreadable;
      card.error = errno;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (card.problem != CardProblem::None) return fail();
  bytes.resize(done);
  return true;
}

}  // namespace tq::report
