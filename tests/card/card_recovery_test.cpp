// A drill's start on a card left in a state a crash or another program can leave: a copy
// NAME_.xls still there, a card cut off, a card gone.

#include <gtest/gtest.h>

#include "tests/card/card_fixture.h"

namespace tq::test {
namespace {

const std::string r1 = SampleRow("one"), r2 = SampleRow("two"), r3 = SampleRow("three");
const std::string fresh = SampleRow("new");

TEST(CardRecovery, ACardDeletedAfterSignInIsReportedOnceAndNothingIsMade) {
  CardFixture b;
  b.Drill("new");
  EXPECT_EQ(b.NotRecordedCount(), 1);
  ASSERT_EQ(b.dialogs.shown.size(), 1u);  // no comment is asked for a row that cannot be kept
  EXPECT_EQ(b.dialogs.shown[0].text,
            W("Э-э-э... результат не удалось записать\rв файл Owl.xls.\rПрежние результаты целы."));
  EXPECT_EQ(b.dialogs.shown[0].style, MessageStyle::Critical);
  EXPECT_EQ(b.dialogs.shown[0].title, "Tallyquin");
  EXPECT_TRUE(b.FolderFiles().empty());

  b.dialogs.shown.clear();
  b.card.BeginCardDrill();
  b.card.AbandonCardDrill();  // an abandoned drill has no result to report
  EXPECT_TRUE(b.dialogs.shown.empty());
  EXPECT_TRUE(b.FolderFiles().empty());
}

TEST(CardRecovery, ALeftCopyGivesBackTheRowsTheCardLacks) {
  const struct {
    const char* name;
    std::string copy;
    std::optional<std::string> card;  // none: no card
    std::vector<std::string> rows;    // the card's rows after the next drill, "new" last
  } cases[] = {
      {"cut off after the rename", Bytes(Card("Owl", {r1, r2})), std::nullopt, {r1, r2, fresh}},
      {"cut off in the middle of a line",
       Bytes(Card("Owl", {r1, r2})),
       Bytes(Heading("Owl")) + r1 + "\r\n" + r2.substr(0, 20),
       {r1, r2, fresh}},
      {"cut off between CR and LF",
       Bytes(Card("Owl", {r1, r2})),
       Bytes(Heading("Owl")) + r1 + "\r",
       {r1, r2, fresh}},
      {"cut off as the card was opened", Bytes(Card("Owl", {r1, r2})), "", {r1, r2, fresh}},
      {"cut off before the copy went",
       Bytes(Card("Owl", {r1, r2})),
       Bytes(Concat(Heading("Owl"), {r1, r2})),
       {r1, r2, fresh}},
      {"a fresh card made at sign-in meanwhile",
       Bytes(Card("Owl", {r1, r2})),
       Bytes(Card("Owl", {})),
       {r1, r2, fresh}},
      {"the copy of a card without closing lines",
       Bytes(Concat(Heading("Owl"), {r1})),
       std::nullopt,
       {r1, fresh}},
      {"the copy could not be deleted and a row came since",
       Bytes(Card("Owl", {r1, r2})),
       Bytes(Card("Owl", {r1, r2, r3})),
       {r1, r2, r3, fresh}},
  };
  for (const auto& c : cases) {
    CardFixture b;
    b.folder.Write("Owl_.xls", c.copy);
    if (c.card) b.folder.Write("Owl.xls", *c.card);
    b.Drill("new");
    EXPECT_EQ(b.NotRecordedCount(), 0) << c.name;
    EXPECT_EQ(b.CardLines(), Card("Owl", c.rows)) << c.name;
    EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"}) << c.name;
  }
}

TEST(CardRecovery, ACopyWithRowsTheCardLacksAndTheOtherWayRoundIsKept) {
  CardFixture b;
  const std::string copy = Bytes(Card("Owl", {r1, r2}));
  b.folder.Write("Owl_.xls", copy);
  b.PutCard(Card("Owl", {r1, r3}));
  b.Drill("new");
  EXPECT_EQ(b.NotRecordedCount(), 0);
  EXPECT_EQ(b.CardLines(), Card("Owl", {r1, r3, fresh}));
  EXPECT_EQ(b.folder.Read("Owl_.xls"), copy);
  // Abandoned drills and further drills leave the copy alone too.
  b.card.BeginCardDrill();
  b.card.AbandonCardDrill();
  b.Drill("new");
  EXPECT_EQ(b.CardLines(), Card("Owl", {r1, r3, fresh, fresh}));
  EXPECT_EQ(b.folder.Read("Owl_.xls"), copy);
  EXPECT_FALSE(b.folder.Exists("Owl.xls.new"));
}

TEST(CardRecovery, ACopyLeftAndACardDeletedAfterSignInGiveTheCopysRowsBack) {
  // Abandoning restores the card from the copy, with no row added.
  CardFixture b;
  b.folder.Write("Owl_.xls", Bytes(Card("Owl", {r1})));
  b.card.BeginCardDrill();
  b.card.AbandonCardDrill();
  EXPECT_EQ(b.CardLines(), Card("Owl", {r1}));
  EXPECT_FALSE(b.folder.Exists("Owl_.xls"));
}

}  // namespace
}  // namespace tq::test
