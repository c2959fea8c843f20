/*
 * Exercises line-based text files that are reached through numbered slots over a real temporary
 * folder. Each open ties a file to a slot, reads and writes then name only the slot, and closing
 * ends its use. What was written is checked from the folder's raw bytes, and what is read is
 * compared with bytes put there directly, so an error shared by reader and writer can't cancel
 * out. Failures come back as FileError values, or as an absent line when reading. The last test
 * also covers renaming, deleting and counting by pattern.
 */
#include "runtime/text_files.h"

#include <gtest/gtest.h>

#include "runtime/services.h"
#include "tests/support/rig.h"
#include "tests/support/temp_folder.h"

namespace tq {
namespace {

class TextFilesTest : public ::testing::Test {
 protected:
  // Must stay declared before fs, which is built from its path, as files is built from fs; members
  // are initialised in this order and destroyed in reverse.
  test::TempFolder folder;
  DiskFileSystem fs{folder.path()};
  TextFiles files{fs};

  std::vector<std::string> ReadAll(const std::string& bytes) {
    folder.Write("in.txt", bytes);
    EXPECT_EQ(files.OpenForReading("in.txt", 2), FileError::None);
    std::vector<std::string> lines;
    while (auto line = files.ReadLine(2)) lines.push_back(*line);
    // An absent line ended the loop, which alone doesn't tell the end of the file from a failed
    // read.
    EXPECT_EQ(files.SlotError(2), FileError::None);
    EXPECT_FALSE(files.ReadLine(2)) << "reading past the end gives nothing";
    files.CloseFile(2);
    return lines;
  }
};

TEST_F(TextFilesTest, WritesLinesWithCrLf) {
  ASSERT_EQ(files.OpenForWriting("out.txt", 3), FileError::None);
  EXPECT_EQ(files.WriteLine(3, "fhnddd"), FileError::None);
  EXPECT_EQ(files.WriteLine(3, "vusk"), FileError::None);
  EXPECT_EQ(files.WriteLine(3, ""), FileError::None);
  EXPECT_EQ(files.CloseFile(3), FileError::None);
  EXPECT_EQ(folder.Read("out.txt"), "fhnddd\r\nvusk\r\n\r\n");
}

TEST_F(TextFilesTest, OpenForWritingEmptiesAnExistingFile) {
  // Longer than the new content on purpose: 26 bytes against 5, so a file that wasn't emptied
  // would still show its old tail.
  folder.Write("out.txt", "old content that is long\r\n");
  ASSERT_EQ(files.OpenForWriting("out.txt", 1), FileError::None);
  files.WriteLine(1, "new");
  files.CloseFile(1);
  EXPECT_EQ(folder.Read("out.txt"), "new\r\n");
}

// In the mixed row CR LF ends "a", the lone LF after it makes an empty line, a lone CR ends "b",
// and "c" has no end. The row with a zero byte gives its length, 5, because a string built from a
// bare literal would stop at that byte.
TEST_F(TextFilesTest, ReadsEveryLineEnd) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"cr", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}},
      {"no end on the last line", "a\r\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"blank lines", "\r\n\r\n", {"", ""}},
      {"bytes of every value",
       std::string("\x01\xFF\x80\0z", 5) + "\r\n",
       {std::string("\x01\xFF\x80\0z", 5)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.name;
}

TEST_F(TextFilesTest, CrLfAcrossTheReadBufferIsOneLineEnd) {
  // Put a CR as the last byte of the first 64 KiB chunk and its LF as the first of the next.
  const std::string first(64 * 1024 - 1, 'x');
  const auto lines = ReadAll(first + "\r\nsecond\r\n");
  // Were the LF taken as a line end of its own, an empty line would come between and make three.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], "second");
}

TEST_F(TextFilesTest, LongFilesKeepEveryLine) {
  ASSERT_EQ(files.OpenForWriting("big.txt", 1), FileError::None);
  // These lines come to 228,890 bytes with their ends, so reading them back crosses the 64 KiB
  // chunk boundary three times, at places that fall anywhere in a line.
  for (int i = 0; i < 20000; ++i)
    ASSERT_EQ(files.WriteLine(1, "line " + std::to_string(i)), FileError::None);
  ASSERT_EQ(files.SyncFile(1), FileError::None);
  ASSERT_EQ(files.CloseFile(1), FileError::None);
  ASSERT_EQ(files.OpenForReading("big.txt", 2), FileError::None);
  int count = 0;
  while (auto line = files.ReadLine(2)) ASSERT_EQ(*line, "line " + std::to_string(count++));
  // Reading that stopped early would leave the loop without a failure; only the count shows it.
  EXPECT_EQ(count, 20000);
}

TEST_F(TextFilesTest, FailuresAreValues) {
  EXPECT_EQ(files.OpenForReading("missing.txt", 2), FileError::NotFound);
  EXPECT_FALSE(files.ReadLine(2));
  EXPECT_EQ(files.WriteLine(2, "x"), FileError::Other) << "slot not open for writing";
  // Slots run from 1 to 3, so 0 and 4 are refused on either side.
  EXPECT_EQ(files.OpenForWriting("x.txt", 0), FileError::Other);
  EXPECT_EQ(files.OpenForWriting("x.txt", 4), FileError::Other);
  EXPECT_EQ(files.OpenForWriting("../escape.txt", 1), FileError::PermissionDenied);
  EXPECT_EQ(files.RenameFile("missing.txt", "other.txt"), FileError::NotFound);
  EXPECT_EQ(files.DeleteFile("missing.txt"), FileError::NotFound);
  // The refused open of "../escape.txt" left slot 1 unused, so there is nothing to close.
  EXPECT_EQ(files.CloseFile(1), FileError::Other);
}

TEST_F(TextFilesTest, RenameDeleteAndCount) {
  folder.Write("Owl.xls", "card");
  // Needs a file system that tells letter case apart; otherwise this would overwrite Owl.xls.
  folder.Write("owl.xls", "another pupil");
  folder.Write("zolv.cfg", "x");
  EXPECT_EQ(files.RenameFile("Owl.xls", "Owl_.xls"), FileError::None);
  EXPECT_TRUE(folder.Exists("Owl_.xls"));
  EXPECT_FALSE(folder.Exists("Owl.xls"));
  EXPECT_EQ(files.DeleteFile("Owl_.xls"), FileError::None);
  EXPECT_FALSE(folder.Exists("Owl_.xls"));

  // Only owl.xls and zolv.cfg are left by now, which the counts below rely on.
  test::Rig<test::GivenFiles> rig(fs);
  Services& services = rig.services;
  EXPECT_EQ(services.CountMatchingFiles("owl.xls"), 1) << "letter case counts";
  EXPECT_EQ(services.CountMatchingFiles("Owl.xls"), 0);
  EXPECT_EQ(services.CountMatchingFiles("*.xls"), 1);
  EXPECT_EQ(services.CountMatchingFiles("zolv.cfg"), 1);
  EXPECT_EQ(services.CountMatchingFiles("*"), 2);
  // A semicolon separates patterns: the first matches zolv.cfg, the second owl.xls.
  EXPECT_EQ(services.CountMatchingFiles("?olv.*;*.xls"), 2);
}

}  // namespace
}  // namespace tq
