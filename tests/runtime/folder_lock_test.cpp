// The folder lock: one program of ours per folder, whatever the path it is reached by; the lock
// file opens only to the folder's writers, whatever the umask, so no reader holds it; and
// something planted at its name keeps nobody out.

#include "runtime/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace tq {
namespace {

TEST(FolderLock, OneHolderPerFolderWhateverThePathAndNoneAfterItEnds) {
  test::TempFolder folder;
  const std::string viaLink = folder.path() + "-link";
  std::filesystem::create_directory_symlink(folder.path(), viaLink);
  {
    const FolderLock first(folder.path());
    EXPECT_EQ(first.state(), FolderLock::State::Held);
    const FolderLock second(viaLink);
    EXPECT_EQ(second.state(), FolderLock::State::HeldElsewhere);
    EXPECT_EQ(second.FolderId(), first.FolderId());
    EXPECT_FALSE(first.FolderId().empty());
    test::TempFolder elsewhere;
    EXPECT_EQ(FolderLock(elsewhere.path()).state(), FolderLock::State::Held);
  }
  EXPECT_EQ(FolderLock(folder.path()).state(), FolderLock::State::Held);
  std::filesystem::remove(viaLink);
}

// The lock file opens to those who may write the folder and to nobody else, whatever the umask:
// one that takes from the group (022, the usual one) would keep a shared folder's group writers
// from locking it, so that a second program runs there; one that lets through (0) must not open
// the file to readers.
TEST(FolderLock, TheLockFileOpensOnlyToTheFoldersWriters) {
  const struct {
    mode_t umask, folder, file;
  } cases[] = {{0, 0755, 0600},   {0, 0775, 0660},   {0, 0777, 0666},
               {0, 0300, 0600},   {0, 0730, 0660},   {022, 02770, 0660},
               {022, 0777, 0666}, {077, 0770, 0660}, {0, 02750, 0600}};
  const mode_t umask = ::umask(0);
  for (const auto& c : cases) {
    test::TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), c.folder), 0);
    ::umask(c.umask);
    const FolderLock lock(folder.path());
    ::umask(0);
    EXPECT_EQ(lock.state(), FolderLock::State::Held) << std::oct << c.folder;
    struct stat st {};
    ASSERT_EQ(::stat(folder.PathOf(kFolderLockFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.file)
        << std::oct << "folder " << c.folder << ", umask " << c.umask << ": the file made "
        << (st.st_mode & 07777) << ", not " << c.file;
    EXPECT_EQ(st.st_size, 0);
    ::chmod(folder.path().c_str(), 0700);
  }
  ::umask(umask);
}

// A lock file whose mode someone changed so that readers may open it (0644, made by another
// user in a folder they may only read): it is opened for writing or not at all, so a reader
// never holds the lock and keeps the folder's own user out.
TEST(FolderLock, AReaderOfTheFolderNeverHoldsTheLock) {
  if (::getuid() != 0) GTEST_SKIP() << "becoming another user takes root";
  test::TempFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const std::string lockFile = folder.PathOf(kFolderLockFileName);
  const int made = ::open(lockFile.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
  ASSERT_GE(made, 0);
  ASSERT_EQ(::fchmod(made, 0644), 0);
  ::close(made);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // As "nobody", who may read the folder and the lock file but write neither.
    ::close(pipeFds[0]);
    char state = '?';
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      const FolderLock lock(folder.path());
      state = lock.state() == FolderLock::State::Held            ? 'H'
              : lock.state() == FolderLock::State::HeldElsewhere ? 'E'
                                                                 : 'U';
    }
    (void)!::write(pipeFds[1], &state, 1);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char state = 0;
  EXPECT_EQ(::read(pipeFds[0], &state, 1), 1);
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(state, 'U') << "H: the reader held the lock; ?: it could not become nobody";
  // The folder's own user still takes it.
  EXPECT_EQ(FolderLock(folder.path()).state(), FolderLock::State::Held);
}

// Something planted at the lock file's name is never opened through, never waited on, and
// keeps nobody out: the program runs as it does where no lock can be had.
TEST(FolderLock, APlantedLockNameKeepsNobodyOut) {
  for (const char* kind : {"link", "FIFO", "folder"}) {
    test::TempFolder folder, outside;
    outside.Write("target", "kept");
    const std::string at = folder.PathOf(kFolderLockFileName);
    const std::string what = kind;
    if (what == "link") std::filesystem::create_symlink(outside.PathOf("target"), at);
    if (what == "FIFO") {
      ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
    }
    if (what == "folder") std::filesystem::create_directory(at);
    const FolderLock first(folder.path());
    const FolderLock second(folder.path());
    EXPECT_EQ(first.state(), FolderLock::State::Unsupported) << kind;
    EXPECT_EQ(second.state(), FolderLock::State::Unsupported) << kind;
    EXPECT_EQ(outside.Read("target"), "kept");
  }
}

}  // namespace
}  // namespace tq
