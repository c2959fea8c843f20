// Two programs on one card, as when the folder's lock is not to be had (a share without locks):
// whatever the second does while the first has the card open for a drill, it never moves,
// rewrites or replaces that card, and it tells its pupil, before the drill's clock starts, that
// its own row will not be recorded.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/folder_lock.h"
#include "window/sign_in.h"
#include "tests/card/card_fixture.h"

namespace tq::test {
namespace {

const std::string r1 = SampleRow("one");

TEST(CardTwoPrograms, TheCardOpenForADrillIsLeftAloneByTheOther) {
  const struct {
    const char* name;
    std::function<void(CardFixture&)> act;
    bool toldBusy;
  } cases[] = {
      {"a whole drill",
       [](CardFixture& b) {
         b.dialogs.texts = {std::string("B")};
         b.dialogs.buttons = {MessageAnswer::Ok};
         b.card.BeginCardDrill();
         b.card.FinishCardDrill(RecordOf(b.form, {1, 100, 3}));
       },
       true},
      {"a drill abandoned",
       [](CardFixture& b) {
         b.dialogs.texts = {std::string("B")};
         b.dialogs.buttons = {MessageAnswer::Ok};
         b.card.BeginCardDrill();
         b.card.AbandonCardDrill();
       },
       true},
      {"a fresh card", [](CardFixture& b) { b.card.CreateCard(); }, false},
      {"a sign-in",
       [](CardFixture& b) {
         b.dialogs.texts = {std::string("Owl")};
         b.dialogs.buttons = {MessageAnswer::Ok, MessageAnswer::Ok};
         Label4_Click(b.context);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFixture a;
    a.PutCard(Card("Owl", {r1}));
    a.dialogs.texts = {std::string("A")};
    a.dialogs.buttons = {MessageAnswer::Ok};
    a.card.BeginCardDrill();
    const std::string open = a.folder.Read("Owl.xls");

    CardFixture b("Owl", a.folder.path());
    c.act(b);
    EXPECT_EQ(a.folder.Read("Owl.xls"), open) << "the open card was touched";
    EXPECT_FALSE(a.folder.Exists("Owl_.xls"));
    EXPECT_FALSE(a.folder.Exists("Owl.xls.new"));
    const auto told = b.dialogs.MessagesUtf8();
    if (c.toldBusy) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0],
                "Э-э-э... результат этого занятия\rне удастся записать в файл Owl.xls.\rКарточку "
                "сейчас пишет другая программа.\rПрежние результаты целы.");
      EXPECT_EQ(b.dialogs.texts.size(), 1u) << "no comment asked for a row not recorded";
    } else {
      EXPECT_TRUE(told.empty()) << told.front();
    }

    a.card.FinishCardDrill(RecordOf(a.form, {7, 70, 95.6f}));
    EXPECT_EQ(a.NotRecordedCount(), 0);
    EXPECT_EQ(RowsOf(a.CardLines()), (std::vector<std::string>{r1, SampleRow("A")}));
    EXPECT_EQ(a.CardLines(), Card("Owl", {r1, SampleRow("A")}));
  }
}

TEST(CardTwoPrograms, OnceTheDrillIsOverTheOtherWorksAsUsual) {
  CardFixture a;
  a.PutCard(Card("Owl", {r1}));
  a.Drill("A");
  CardFixture b("Owl", a.folder.path());
  b.dialogs.texts = {std::string("B")};
  b.form.PupilTypes(ControlId::Text7, "1");
  b.card.BeginCardDrill();
  b.card.FinishCardDrill(RecordOf(b.form, {1, 100, 3}));
  EXPECT_TRUE(b.dialogs.MessagesUtf8().empty());
  EXPECT_EQ(RowsOf(a.CardLines()).size(), 3u);
}

// A teacher who may only read the card locks it for a moment: nothing of the pupil's is held up.
TEST(CardTwoPrograms, AReadersLockOnTheCardHoldsNothingUp) {
  CardFixture a;
  a.PutCard(Card("Owl", {r1}));
  const int reader = ::open(a.folder.PathOf("Owl.xls").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(reader, LOCK_EX | LOCK_NB), 0);
  a.Drill("A");
  EXPECT_TRUE(a.dialogs.MessagesUtf8().empty());
  EXPECT_EQ(a.CardLines(), Card("Owl", {r1, SampleRow("A")}));
  ::close(reader);
}

// The same for a file a crash left, which a reader may lock as well: where the program holds the
// folder, as it always does when it can, a lock on such a file is no other program's.
TEST(CardTwoPrograms, AReadersLockOnALeftFileHoldsNothingUpWhereTheProgramHoldsTheFolder) {
  for (const char* left : {"Owl.xls.new", "Owl_.xls"}) {
    SCOPED_TRACE(left);
    CardFixture a;
    a.PutCard(Card("Owl", {r1}));
    a.folder.Write(left, Bytes(Card("Owl", {r1})));  // as whole as the card
    const FolderLock program(a.folder.path());
    ASSERT_EQ(program.state(), FolderLock::State::Held);
    const int reader = ::open(a.folder.PathOf(left).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(reader, LOCK_EX | LOCK_NB), 0);
    a.Drill("A");
    EXPECT_TRUE(a.dialogs.MessagesUtf8().empty()) << a.dialogs.MessagesUtf8().front();
    EXPECT_EQ(a.CardLines(), Card("Owl", {r1, SampleRow("A")}));
    EXPECT_EQ(a.FolderFiles(), std::vector<std::string>{"Owl.xls"});
    ::close(reader);
  }
}

}  // namespace
}  // namespace tq::test
