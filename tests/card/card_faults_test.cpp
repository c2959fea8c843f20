// Every card operation with the n-th call of each file operation failing, once or from then
// on, for every n a clean run reaches: the earlier rows always stay on disk in order, a row the
// pupil was not told about is on the card, and the operation works again once the disk does.

#include <gtest/gtest.h>

#include <functional>

#include "window/sign_in.h"
#include "tests/card/card_fixture.h"
#include "tests/support/fault_sweep.h"

namespace tq::test {
namespace {

const std::string r1 = SampleRow("one"), r2 = SampleRow("two");
const std::string fresh = SampleRow("new"), later = SampleRow("later");

struct Scenario {
  std::function<void(CardFixture&)> setUp;    // runs on a working disk
  std::function<void(CardFixture&)> faulted;  // runs with the fault set
  std::function<void(CardFixture&)> check;    // after the fault is gone
};

// Runs the scenario for every operation, every n up to the calls of a clean run, once and
// from then on.
void Sweep(const Scenario& s) {
  CardFixture clean;
  s.setUp(clean);
  clean.fs.ResetCounts();
  s.faulted(clean);
  for (const FaultyFileSystem::Fault& fault : SweepFaults(clean.fs)) {
    SCOPED_TRACE(FaultName(fault));
    CardFixture b;
    s.setUp(b);
    b.fs.SetFault(fault);
    s.faulted(b);
    b.fs.ClearFault();
    ASSERT_GE(b.fs.FaultsInjected(), 1);
    s.check(b);
  }
}

bool StartsWith(const std::vector<std::string>& rows, const std::vector<std::string>& start) {
  return rows.size() >= start.size() && std::equal(start.begin(), start.end(), rows.begin());
}

// The earlier rows, whole and in order, under the card's name or its copy's.
void ExpectEarlierRowsOnDisk(CardFixture& b, const std::vector<std::string>& earlier) {
  const bool inCard = StartsWith(RowsOf(b.CardLines()), earlier);
  const bool inCopy = StartsWith(RowsOf(LinesOf(b.folder.Read(b.CopyFile()))), earlier);
  EXPECT_TRUE(inCard || inCopy);
}

// After a faulted drill: a row not reported lost is on the card; one further drill on a working
// disk records its row after the earlier ones and leaves no copy. A row reported lost may have
// reached the disk, whole or cut.
void ExpectDrillsRecordedAfterwards(CardFixture& b, const std::vector<std::string>& earlier) {
  EXPECT_LE(b.NotRecordedCount(), 1);
  const bool told = b.NotRecordedCount() == 1;
  if (!told) {
    EXPECT_EQ(b.CardLines(), Card("Owl", Concat(earlier, {fresh})));
  }
  ExpectEarlierRowsOnDisk(b, earlier);
  b.dialogs.shown.clear();
  b.Drill("later");
  EXPECT_EQ(b.NotRecordedCount(), 0);
  const auto lines = b.CardLines();
  const auto rows = RowsOf(lines);
  ASSERT_TRUE(StartsWith(rows, earlier));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), later);
  const size_t between = rows.size() - earlier.size() - 1;
  if (told) {
    EXPECT_LE(between, 1u);
    if (between == 1) {
      EXPECT_TRUE(fresh.starts_with(rows[earlier.size()]));
    }
  } else {
    EXPECT_EQ(rows, Concat(earlier, {fresh, later}));
  }
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), Heading("Owl"));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), Closing());
  EXPECT_FALSE(b.folder.Exists(b.CopyFile()));
}

void TwoRows(CardFixture& b) { b.PutCard(Card("Owl", {r1, r2})); }

void Finish(CardFixture& b) {
  b.dialogs.texts = {"new"};
  b.dialogs.buttons = {MessageAnswer::Ok};
  b.card.FinishCardDrill(RecordOf(b.form, {7, 70, 95.6f}));
}

TEST(CardFaults, BeginCardDrill) {
  Sweep({TwoRows, [](CardFixture& b) { b.card.BeginCardDrill(); },
         [](CardFixture& b) {
           Finish(b);
           ExpectDrillsRecordedAfterwards(b, {r1, r2});
         }});
}

TEST(CardFaults, BeginCardDrillOnACardACrashLeftWithItsCopy) {
  Sweep({[](CardFixture& b) {
           b.folder.Write("Owl_.xls", Bytes(Card("Owl", {r1, r2})));
           b.folder.Write("Owl.xls", Bytes(Heading("Owl")) + r1.substr(0, 30));
         },
         [](CardFixture& b) { b.card.BeginCardDrill(); },
         [](CardFixture& b) {
           Finish(b);
           ExpectDrillsRecordedAfterwards(b, {r1, r2});
         }});
}

TEST(CardFaults, FinishCardDrill) {
  Sweep({[](CardFixture& b) {
           TwoRows(b);
           b.card.BeginCardDrill();
         },
         Finish,
         [](CardFixture& b) {
           ExpectDrillsRecordedAfterwards(b, {r1, r2});
         }});
}

TEST(CardFaults, AWholeDrill) {
  Sweep({TwoRows,
         [](CardFixture& b) {
           b.card.BeginCardDrill();
           Finish(b);
         },
         [](CardFixture& b) {
           ExpectDrillsRecordedAfterwards(b, {r1, r2});
         }});
}

TEST(CardFaults, AbandonCardDrill) {
  Sweep({[](CardFixture& b) {
           TwoRows(b);
           b.card.BeginCardDrill();
         },
         [](CardFixture& b) { b.card.AbandonCardDrill(); },
         [](CardFixture& b) {
           EXPECT_TRUE(b.dialogs.shown.empty());
           ExpectEarlierRowsOnDisk(b, {r1, r2});
           b.Drill("later");
           EXPECT_EQ(b.NotRecordedCount(), 0);
           EXPECT_EQ(b.CardLines(), Card("Owl", {r1, r2, later}));
           EXPECT_FALSE(b.folder.Exists(b.CopyFile()));
         }});
}

TEST(CardFaults, CreateCard) {
  Sweep({[](CardFixture&) {}, [](CardFixture& b) { b.card.CreateCard(); },
         [](CardFixture& b) {
           if (b.folder.Exists("Owl.xls")) {
             EXPECT_EQ(b.CardLines(), Card("Owl", {}));
           }
           b.card.CreateCard();
           EXPECT_EQ(b.CardLines(), Card("Owl", {}));
           EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"});
         }});
}

TEST(CardFaults, SignInReplacingAStrangeCard) {
  static const std::string strange =
      Bytes({Heading("Owl")[0], "<b>edited</b></td>", kLine3, kLine4, kLine5, r1});
  const auto signIn = [](CardFixture& b) {
    b.dialogs.texts = {"Owl"};
    b.dialogs.buttons = {MessageAnswer::Ok};
    Label4_Click(b.context);
  };
  Sweep({[](CardFixture& b) {
           b.form.PupilName.clear();
           b.form.SignedIn = 0;
           b.folder.Write("Owl.xls", strange);
         },
         signIn,
         [&](CardFixture& b) {
           const std::string now = b.folder.Read("Owl.xls");
           EXPECT_TRUE(now == strange || now == Bytes(Card("Owl", {})));
           EXPECT_EQ(b.form.SignedIn, -1);
           signIn(b);
           EXPECT_EQ(b.folder.Read("Owl.xls"), Bytes(Card("Owl", {})));
           EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"});
         }});
}

}  // namespace
}  // namespace tq::test
