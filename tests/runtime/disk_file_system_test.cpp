// The disk file system against what another program or pupil can plant at a name: links out of
// the folder, links to nothing, FIFOs, folders, files left by a crash, files another program
// holds. No call may hang, write outside the folder or take in something not ours. Also: a
// failed fsync is reported, a rename that must not replace never does, and a file's lock is
// the folder's.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "runtime/file_system.h"
#include "runtime/folder_lock.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_folder.h"

namespace tq {
namespace {

enum class Planted { LinkOut, DanglingLink, Fifo, Folder, StaleFile, HeldFile };

const char* NameOf(Planted p) {
  switch (p) {
    case Planted::LinkOut: return "link to a file outside";
    case Planted::DanglingLink: return "link to nothing outside";
    case Planted::Fifo: return "FIFO";
    case Planted::Folder: return "folder";
    case Planted::StaleFile: return "file left by a crash";
    case Planted::HeldFile: return "file another program holds";
  }
  return "?";
}

constexpr const char* kName = "Owl.xls.new";
const std::string kOutsideBytes = "outside, not the program's\r\n";

// A working folder with something planted at kName, and a folder beside it standing for the
// world outside.
struct Plant {
  test::TempFolder folder, outside;
  DiskFileSystem fs{folder.path()};
  FileSystem::Handle held = FileSystem::kNoHandle;

  explicit Plant(Planted p) {
    outside.Write("target", kOutsideBytes);
    const std::string at = folder.PathOf(kName);
    switch (p) {
      case Planted::LinkOut: std::filesystem::create_symlink(outside.PathOf("target"), at); break;
      case Planted::DanglingLink:
        std::filesystem::create_symlink(outside.PathOf("made"), at);
        break;
      case Planted::Fifo: EXPECT_EQ(::mkfifo(at.c_str(), 0644), 0); break;
      case Planted::Folder: std::filesystem::create_directory(at); break;
      case Planted::StaleFile: folder.Write(kName, "stale\r\n"); break;
      case Planted::HeldFile:
        folder.Write(kName, "held\r\n");
        // Held as the program holds a file of its own: a kernel lock on it.
        held = ::open(at.c_str(), O_RDONLY);
        EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        break;
    }
  }
  ~Plant() {
    if (held != FileSystem::kNoHandle) ::close(held);
  }
  // Nothing outside was written or made.
  void ExpectOutsideUntouched() const {
    EXPECT_EQ(outside.Read("target"), kOutsideBytes);
    EXPECT_FALSE(outside.Exists("made"));
  }
};

// Runs `call` and gives its result, failing the test when it does not return within seconds;
// a call stuck opening a FIFO is then let go by opening the FIFO's other end.
FileSystem::Opened Within(const std::string& fifo, std::function<FileSystem::Opened()> call) {
  auto result = std::async(std::launch::async, std::move(call));
  if (result.wait_for(std::chrono::seconds(3)) == std::future_status::ready) return result.get();
  ADD_FAILURE() << "the call hung";
  const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  const auto opened = result.get();
  if (fd >= 0) ::close(fd);
  return opened;
}

struct Case {
  Planted planted;
  FileError createNew, openReadOwn, openRead;
};

// A link, followed, is what a card or settings file may be; a temporary of ours never is.
const Case kCases[] = {
    {Planted::LinkOut, FileError::None, FileError::InTheWay, FileError::None},
    {Planted::DanglingLink, FileError::None, FileError::InTheWay, FileError::NotFound},
    {Planted::Fifo, FileError::InTheWay, FileError::InTheWay, FileError::InTheWay},
    {Planted::Folder, FileError::InTheWay, FileError::InTheWay, FileError::InTheWay},
    {Planted::StaleFile, FileError::None, FileError::None, FileError::None},
    {Planted::HeldFile, FileError::Busy, FileError::Busy, FileError::None},
};

TEST(DiskFileSystem, PlantedEntriesNeverHangNorLeadOutOfTheFolder) {
  using Call = FileSystem::Opened (FileSystem::*)(const std::string&);
  const struct {
    const char* name;
    Call call;
    FileError Case::*expected;
  } calls[] = {
      {"CreateNew", &FileSystem::CreateNew, &Case::createNew},
      {"OpenReadOwn", &FileSystem::OpenReadOwn, &Case::openReadOwn},
      {"OpenRead", &FileSystem::OpenRead, &Case::openRead},
  };
  for (const auto& c : kCases) {
    for (const auto& call : calls) {
      SCOPED_TRACE(std::string(call.name) + " over a " + NameOf(c.planted));
      Plant plant(c.planted);
      const auto opened =
          Within(plant.folder.PathOf(kName), [&] { return (plant.fs.*call.call)(kName); });
      EXPECT_EQ(FileErrorName(opened.error), FileErrorName(c.*call.expected));
      if (opened.error == FileError::None && call.call == &FileSystem::CreateNew) {
        // Created new, as a regular file in the folder, in place of the link or stale file.
        ASSERT_EQ(plant.fs.Write(opened.handle, "new\r\n", 5).bytes, 5u);
        EXPECT_EQ(plant.fs.Kind(kName), EntryKind::File);
        EXPECT_EQ(plant.folder.Read(kName), "new\r\n");
      }
      if (opened.handle != FileSystem::kNoHandle) plant.fs.Close(opened.handle);
      plant.ExpectOutsideUntouched();
      if (c.planted == Planted::Fifo || c.planted == Planted::Folder) {
        EXPECT_EQ(plant.fs.Kind(kName), EntryKind::Other) << "what is not ours stays";
      }
    }
  }
}

TEST(DiskFileSystem, OpenWriteRefusesAFifoWithoutHanging) {
  Plant plant(Planted::Fifo);
  const auto opened = Within(plant.folder.PathOf(kName), [&] { return plant.fs.OpenWrite(kName); });
  EXPECT_EQ(opened.error, FileError::InTheWay);
}

TEST(DiskFileSystem, ANewFileIsLockedUntilClosed) {
  test::TempFolder folder;
  DiskFileSystem fs{folder.path()}, other{folder.path()};
  const auto made = fs.CreateNew("zolv_.cfg");
  ASSERT_EQ(made.error, FileError::None);
  EXPECT_EQ(other.CreateNew("zolv_.cfg").error, FileError::Busy) << "a save still running";
  const int reader = ::open(folder.PathOf("zolv_.cfg").c_str(), O_RDONLY);
  EXPECT_NE(::flock(reader, LOCK_EX | LOCK_NB), 0) << "the new file is locked";
  ::close(reader);
  fs.Close(made.handle);
  const auto again = other.CreateNew("zolv_.cfg");
  EXPECT_EQ(again.error, FileError::None) << "left behind by a crash: cleared";
  other.Close(again.handle);
}

TEST(DiskFileSystem, AFailedSyncIsReported) {
  test::TempFolder folder;
  DiskFileSystem fs{folder.path()};
  const auto made = fs.CreateNew("a.txt");
  ASSERT_EQ(made.error, FileError::None);
  EXPECT_EQ(fs.Sync(made.handle), FileError::None);
  fs.Close(made.handle);
  // fsync fails for real on a pipe (EINVAL), and on a descriptor that is closed (EBADF).
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_NE(fs.Sync(pipeEnds[1]), FileError::None);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  EXPECT_NE(fs.Sync(pipeEnds[1]), FileError::None);
}

TEST(DiskFileSystem, RenameNewNeverReplaces) {
  test::TempFolder folder;
  DiskFileSystem fs{folder.path()};
  folder.Write("a", "a");
  folder.Write("b", "b");
  EXPECT_EQ(fs.RenameNew("a", "b"), FileError::Exists);
  EXPECT_EQ(folder.Read("a"), "a");
  EXPECT_EQ(folder.Read("b"), "b");
  EXPECT_EQ(fs.RenameNew("a", "c"), FileError::None);
  EXPECT_FALSE(folder.Exists("a"));
  EXPECT_EQ(folder.Read("c"), "a");
}

// A file's lock is taken on the folder's lock file, which only the folder's writers open: a
// mere reader's kernel lock on the file itself holds nothing up. One program of ours at a time
// holds it; the program that holds the folder holds every file's lock in it.
TEST(DiskFileSystem, AFilesLockIsTheFoldersAndNoReaderHoldsIt) {
  test::TempFolder folder;
  folder.Write("Owl.xls", "card\r\n");
  DiskFileSystem fs{folder.path()}, other{folder.path()};
  const int reader = ::open(folder.PathOf("Owl.xls").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(reader, LOCK_EX | LOCK_NB), 0);
  const auto mine = fs.Lock("Owl.xls");
  EXPECT_EQ(FileErrorName(mine.error), FileErrorName(FileError::None)) << "a reader's lock";
  EXPECT_NE(mine.handle, FileSystem::kNoHandle);
  EXPECT_EQ(other.Lock("Owl.xls").error, FileError::Busy) << "another program of ours";
  EXPECT_EQ(other.Lock("Other.xls").error, FileError::Busy);
  fs.Close(mine.handle);
  ::close(reader);
  const auto again = other.Lock("Owl.xls");
  EXPECT_EQ(again.error, FileError::None) << "once the first let go";
  other.Close(again.handle);
  {
    const FolderLock program(folder.path());
    ASSERT_EQ(program.state(), FolderLock::State::Held);
    const auto held = fs.Lock("Owl.xls");
    EXPECT_EQ(held.error, FileError::None) << "the folder's holder";
    fs.Close(held.handle);
    EXPECT_EQ(FolderLock(folder.path()).state(), FolderLock::State::HeldElsewhere)
        << "still held after the file's lock went";
  }
  // A lock file that cannot be had, planted or not to be opened, keeps nobody out.
  test::TempFolder planted, outside;
  outside.Write("target", "kept");
  std::filesystem::create_symlink(outside.PathOf("target"), planted.PathOf(kFolderLockFileName));
  DiskFileSystem onPlanted{planted.path()};
  const auto none = onPlanted.Lock("Owl.xls");
  EXPECT_EQ(none.error, FileError::None);
  EXPECT_EQ(none.handle, FileSystem::kNoHandle);
  EXPECT_EQ(outside.Read("target"), "kept");
}

// A small file is read to its end, but never more than one byte past the most the caller
// takes, so that a huge file costs no more than a small one and is still told longer; also
// where each read brings less than it asks for (reads that end exactly at the most, too).
TEST(ReadFileUpTo, ReadsToTheEndOrOneBytePastTheMost) {
  constexpr size_t kMost = 5000;
  for (const size_t size : {size_t{0}, size_t{1}, kMost - 1, kMost, kMost + 1, size_t{8} << 20}) {
    test::TempFolder folder;
    std::string bytes(size, 'x');
    for (size_t i = 0; i < size; i += 997) bytes[i] = static_cast<char>('a' + i % 26);
    folder.Write("f", bytes);
    DiskFileSystem disk(folder.path());
    for (const size_t perRead : {size_t{0}, size_t{1000}, size_t{1}}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, reads of at most " << perRead);
      test::FaultyFileSystem counting(disk);
      counting.mostPerRead = perRead;
      for (const bool own : {false, true}) {
        const auto read = ReadFileUpTo(counting, "f", kMost, own);
        ASSERT_TRUE(read);
        // The length first: a mismatch of thousands of bytes says little more.
        EXPECT_EQ(read->size(), std::min(size, kMost + 1));
        EXPECT_TRUE(*read == bytes.substr(0, kMost + 1)) << "the bytes read differ";
      }
      EXPECT_LE(counting.BytesRead(), 2 * (kMost + 1));
    }
  }
  test::TempFolder folder;
  folder.Write("f", "abc");
  DiskFileSystem disk(folder.path());
  EXPECT_FALSE(ReadFileUpTo(disk, "missing", 10));
  test::FaultyFileSystem failing(disk);
  failing.SetFault({test::FileOp::Read, 1, FileError::Other, false});
  EXPECT_FALSE(ReadFileUpTo(failing, "f", 10)) << "a failed read is no content";
  EXPECT_EQ(ReadFileUpTo(failing, "f", 10), "abc") << "the next reading works";
  EXPECT_EQ(failing.Calls(test::FileOp::Close), failing.Calls(test::FileOp::OpenRead))
      << "every file closed";
}

}  // namespace
}  // namespace tq
