// The program stopped dead after any number of file calls of a drill (nothing after that call
// reaches the disk, buffered lines included), and started again: the earlier rows are on disk
// at every such point, and the next drill records its row after them and leaves no copy.

#include <gtest/gtest.h>

#include <functional>

#include "tests/card/card_fixture.h"
#include "tests/support/stopping_file_system.h"

namespace tq::test {
namespace {

// One run of the program in the fixture's folder, over `fs`.
struct ProgramRun : Rig<GivenFiles, PupilCard> {
  explicit ProgramRun(FileSystem& fs) : Rig(fs) {
    form.PupilName = "Owl";
    form.SignedIn = -1;
  }
  void Drill(const std::string& comment, bool abandon = false) {
    test::Drill(*this, comment, abandon);
  }
};

const std::string r1 = SampleRow("one"), r2 = SampleRow("two");

std::string Cells(const std::string& comment) {
  // The row a ProgramRun writes, the fields at their layout values.
  return Row({"01-01-2000", "10", "4", "2", "0", "-", "10", " 7", " 70", " 95", comment});
}

void KillSweep(const std::function<void(ProgramRun&)>& faulted, bool addsRow) {
  CardFixture clean;
  clean.PutCard(Card("Owl", {r1, r2}));
  const int total = CallsOfAWholeRun(clean.disk, [&](FileSystem& fs) {
    ProgramRun run(fs);
    faulted(run);
  });
  for (int budget = 0; budget <= total; ++budget) {
    SCOPED_TRACE("stopped after " + std::to_string(budget) + " of " + std::to_string(total));
    CardFixture b;
    b.PutCard(Card("Owl", {r1, r2}));
    {
      StoppingFileSystem killed(b.disk, budget);
      ProgramRun run(killed);
      faulted(run);
    }
    const bool inCard = RowsOf(b.CardLines()).size() >= 2 && RowsOf(b.CardLines())[0] == r1 &&
                        RowsOf(b.CardLines())[1] == r2;
    const auto copyRows = RowsOf(LinesOf(b.folder.Read("Owl_.xls")));
    const bool inCopy = copyRows.size() >= 2 && copyRows[0] == r1 && copyRows[1] == r2;
    EXPECT_TRUE(inCard || inCopy);

    ProgramRun next(b.disk);
    next.Drill("later");
    EXPECT_TRUE(next.dialogs.MessagesUtf8().empty());
    const auto rows = RowsOf(b.CardLines());
    if (budget == total && addsRow) {
      EXPECT_EQ(b.CardLines(), Card("Owl", {r1, r2, Cells("new"), Cells("later")}));
    } else if (budget == total) {
      EXPECT_EQ(b.CardLines(), Card("Owl", {r1, r2, Cells("later")}));
    } else {
      // Cut off before its end, the drill's row may be there, whole or cut.
      ASSERT_GE(rows.size(), 3u);
      EXPECT_EQ(rows[0], r1);
      EXPECT_EQ(rows[1], r2);
      EXPECT_EQ(rows.back(), Cells("later"));
      EXPECT_LE(rows.size(), 4u);
      if (rows.size() == 4) {
        EXPECT_TRUE(Cells("new").starts_with(rows[2]));
      }
    }
    EXPECT_FALSE(b.folder.Exists("Owl_.xls"));
  }
}

TEST(CardKill, AFinishedDrill) {
  KillSweep([](ProgramRun& r) { r.Drill("new"); }, true);
}

TEST(CardKill, AnAbandonedDrill) {
  KillSweep([](ProgramRun& r) { r.Drill("new", true); }, false);
}

TEST(CardKill, TwoDrillsInARow) {
  // A drill after one that was cut off, in the same run: the second heals what the first left.
  KillSweep(
      [](ProgramRun& r) {
        r.Drill("new", true);
        r.Drill("new");
      },
      true);
}

}  // namespace
}  // namespace tq::test
