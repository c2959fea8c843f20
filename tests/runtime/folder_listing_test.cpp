// The disk file system's listing of its folder: every entry with its kind (a link followed),
// size and identity, sorted by name, and a folder that cannot be listed told as an error; and
// the name patterns a listing is matched with.

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/file_system.h"
#include "tests/support/temp_folder.h"

namespace tq::test {
namespace {

TEST(FolderListing, EntriesByNameWithTheirKindSizeAndIdentity) {
  TempFolder dir;
  dir.Write("b.xls", "12345");
  std::filesystem::create_directory(dir.PathOf("a"));
  std::filesystem::create_symlink("b.xls", dir.PathOf("c.xls"));
  std::filesystem::create_symlink("missing", dir.PathOf("d.xls"));
  std::filesystem::create_hard_link(dir.PathOf("b.xls"), dir.PathOf("e.xls"));
  DiskFileSystem files(dir.path());
  const FolderListing listing = files.List();
  EXPECT_EQ(listing.error, FileError::None);
  std::vector<std::string> names;
  for (const FolderEntry& e : listing.entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.xls", "c.xls", "d.xls", "e.xls"}));
  const auto& e = listing.entries;
  EXPECT_EQ(e[0].kind, EntryKind::Other);
  EXPECT_EQ(e[1].kind, EntryKind::File);
  EXPECT_EQ(e[1].size, 5u);
  // A link and a hard link lead to the same file: the same identity.
  EXPECT_EQ(e[2].kind, EntryKind::File);
  EXPECT_EQ(e[3].kind, EntryKind::None);
  for (const size_t same : {2, 4}) {
    EXPECT_EQ(e[same].device, e[1].device);
    EXPECT_EQ(e[same].inode, e[1].inode);
  }
  EXPECT_NE(e[0].inode, e[1].inode);

  DiskFileSystem nowhere(dir.PathOf("missing"));
  const FolderListing none = nowhere.List();
  EXPECT_EQ(none.error, FileError::NotFound);
  EXPECT_TRUE(none.entries.empty());
}

TEST(MatchesPattern, Wildcards) {
  EXPECT_TRUE(MatchesPattern("Owl.xls", "Owl.xls"));
  EXPECT_FALSE(MatchesPattern("Owl.xlsx", "Owl.xls"));
  EXPECT_TRUE(MatchesPattern("Owl.xls", "*.xls"));
  EXPECT_TRUE(MatchesPattern("a.b.xls", "*.*"));
  EXPECT_TRUE(MatchesPattern("abc", "a*c*"));
  EXPECT_FALSE(MatchesPattern("abc", "a?"));
  EXPECT_FALSE(MatchesPattern("abc", ""));
}

}  // namespace
}  // namespace tq::test
