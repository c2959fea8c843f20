// The card in the states a power cut can leave, as replayed from the file calls: a drill start
// cut off after the card was moved aside (an empty or cut-short card beside a whole copy), and
// a finishing write torn before its sync. Also: the copy goes only once the folder is synced.

#include <gtest/gtest.h>

#include "window/sign_in.h"
#include "tests/card/card_fixture.h"

namespace tq::test {
namespace {

const std::string r1 = SampleRow("one"), r2 = SampleRow("two");
const std::string fresh = SampleRow("new");

TEST(CardCrashStates, SignInPutsTheCopyBackBeforeItJudgesTheCard) {
  const struct {
    const char* name;
    std::optional<std::string> card;  // none: no card
  } cases[] = {
      {"the new card empty", ""},
      {"the new card cut short in its heading", Bytes(Heading("Owl")).substr(0, 70)},
      {"the new card cut short in a row", Bytes(Heading("Owl")) + r1.substr(0, 30)},
      {"no new card yet", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFixture b;
    b.form.SignedIn = 0;
    b.folder.Write("Owl_.xls", Bytes(Card("Owl", {r1, r2})));
    if (c.card) b.folder.Write("Owl.xls", *c.card);
    b.dialogs.texts = {std::string("Owl")};
    Label4_Click(b.context);
    // Only the prompt: neither the strange-card nor the new-card message.
    EXPECT_EQ(b.dialogs.shown.size(), 1u);
    EXPECT_EQ(b.CardLines(), Card("Owl", {r1, r2}));
    EXPECT_FALSE(b.folder.Exists("Owl_.xls"));
    EXPECT_FALSE(b.folder.Exists("Owl.xls.new"));
  }
}

TEST(CardCrashStates, ATornLastLineThatNobodyWasToldOfIsNoRow) {
  const struct {
    const char* name;
    std::string tail;  // after the heading and r1, where the finishing write was cut
    std::vector<std::string> rows;
  } cases[] = {
      {"inside the row", "<tr><td>05-05-2005</td><td>1</td><", {r1, fresh}},
      {"inside the closing lines", r2 + "\r\n</ta", {r1, r2, fresh}},
      {"between the row and its line end", r2, {r1, r2, fresh}},
      {"before anything was written", "", {r1, fresh}},
      // A line with its line end was no torn write: an editor's line stays, as it always did.
      {"an editor's line, whole", "</TABLE>\r\n", {r1, "</TABLE>", fresh}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFixture b;
    b.folder.Write("Owl.xls", Bytes(Heading("Owl")) + r1 + "\r\n" + c.tail);
    b.Drill("new");
    EXPECT_EQ(b.NotRecordedCount(), 0);
    EXPECT_EQ(b.CardLines(), Card("Owl", c.rows));
  }
}

TEST(CardCrashStates, TheCopyStaysWhileTheFolderSyncFails) {
  const struct {
    const char* name;
    std::optional<std::string> card;
  } cases[] = {
      {"the card lost the copy's rows", Bytes(Heading("Owl"))},
      {"the card holds the copy's rows", Bytes(Card("Owl", {r1, r2}))},
      {"no card", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CardFixture b;  // at a drill's start
      const std::string copy = Bytes(Card("Owl", {r1, r2}));
      b.folder.Write("Owl_.xls", copy);
      if (c.card) b.folder.Write("Owl.xls", *c.card);
      b.fs.SetFault({FileOp::SyncFolder, 1, FileError::Io, true});
      b.Drill("new");
      EXPECT_EQ(b.folder.Read("Owl_.xls"), copy);
      EXPECT_EQ(b.CardLines(), Card("Owl", {r1, r2, fresh}));
    }
    {
      CardFixture b("");  // at sign-in
      const std::string copy = Bytes(Card("Owl", {r1, r2}));
      b.folder.Write("Owl_.xls", copy);
      if (c.card) b.folder.Write("Owl.xls", *c.card);
      b.fs.SetFault({FileOp::SyncFolder, 1, FileError::Io, true});
      b.dialogs.texts = {std::string("Owl")};
      b.dialogs.buttons = {MessageAnswer::Ok};
      Label4_Click(b.context);
      EXPECT_EQ(b.folder.Read("Owl_.xls"), copy);
    }
  }
}

}  // namespace
}  // namespace tq::test
