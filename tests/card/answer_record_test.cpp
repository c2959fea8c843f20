// The record of answers beside the card: its lines as a spreadsheet and this program read them,
// the drill each line belongs to decided against the card, a torn last line dropped, the last
// 20,000 answers kept, and a program stopped dead at any file call of a drill: no line of a row
// the card holds is lost, and no line of a drill the card lacks reads as finished.

#include <gtest/gtest.h>

#include <functional>

#include "card/answer_record.h"
#include "card/card_names.h"
#include "tests/card/card_fixture.h"
#include "tests/support/stopping_file_system.h"

namespace tq::test {
namespace {

const std::string kHeader =
    "Дата и время;Занятие;Строка карточки;Примеров;Пар;Цифр;Минус;Знаков;Номер;Пример;"
    "Верный ответ;Ответ;Верно;Секунд;Отметка";

AnsweredProblem Answer(const Form& form, int number, const std::string& answer, bool right,
                       std::string problem = "12*3+ 4/5=", std::string value = "36.8") {
  return AnsweredProblem{
      PracticeSettings(form).AsTyped(), number, problem, value, answer, right, 1.25f + number};
}

// A drill on `rig`'s card whose answers are `answers`, finished (its right count on the row) or
// abandoned; the comment prompt is cancelled.
template <class R>
void DrillWith(R& rig, const std::vector<AnsweredProblem>& answers, bool abandon = false) {
  rig.dialogs.texts = {std::nullopt};
  rig.dialogs.buttons = {MessageAnswer::Ok};
  if (!Exists(rig.services.Files().Fs(), "Owl.xls")) rig.card.CreateCard();  // as sign-in does
  rig.card.BeginCardDrill();
  int16_t right = 0;
  for (const auto& a : answers) {
    rig.card.KeepAnswer(a);
    right += a.right;
  }
  if (abandon) {
    rig.card.AbandonCardDrill();
  } else {
    rig.card.FinishCardDrill(RecordOf(rig.form, {right, 0, 10}));
  }
}

std::vector<AnsweredProblem> ThreeAnswers(const Form& form) {
  return {Answer(form, 1, "36.8", true), Answer(form, 2, "36,9", false),
          Answer(form, 3, W("сорок"), false)};
}

std::optional<RecordText> Load(CardFixture& b) {
  return LoadRecord(b.disk, "Owl", b.folder.Read("Owl.xls"));
}

TEST(AnswerRecord, ADrillsAnswersAreLinesOfTheRecordBesideTheCard) {
  CardFixture b;
  b.clock.ms = (9LL * 3600 + 5 * 60 + 7) * 1000;
  DrillWith(b, ThreeAnswers(b.form));
  b.clock.ms += 60000;
  DrillWith(b, {Answer(b.form, 1, "", false)}, true);
  // The record's name is no card's: the class report never takes it for one.
  EXPECT_FALSE(MayPassForACard("Owl.answers.csv"));
  EXPECT_FALSE(PupilOfCard("Owl.answers.csv"));
  const auto lines = LinesOf(b.folder.Read("Owl.answers.csv"));
  const std::vector<std::string> want = {
      kHeader,
      "01-01-2000 09:05:07;01-01-2000 09:05:07;1;10;4;2;1;2;1;12*3+ 4/5=;36.8;36.8;да;2.250;"
      "закончено",
      "01-01-2000 09:05:07;01-01-2000 09:05:07;1;10;4;2;1;2;2;12*3+ 4/5=;36.8;36,9;нет;3.250;"
      "закончено",
      "01-01-2000 09:05:07;01-01-2000 09:05:07;1;10;4;2;1;2;3;12*3+ 4/5=;36.8;сорок;нет;4.250;"
      "закончено",
      "01-01-2000 09:06:07;01-01-2000 09:06:07;;10;4;2;1;2;1;12*3+ 4/5=;36.8;;нет;2.250;брошено",
  };
  EXPECT_EQ(lines, want);
  const auto record = Load(b);
  ASSERT_TRUE(record);
  ASSERT_EQ(record->entries.size(), 4u);
  EXPECT_EQ(record->dropped, 0u);
  EXPECT_EQ(record->entries[2].answer, W("сорок"));
  EXPECT_EQ(record->entries[0].end, DrillEnd::Finished);
  EXPECT_EQ(record->entries[3].end, DrillEnd::Abandoned);
  // The card has its one row, as it always had.
  EXPECT_EQ(RowsOf(b.CardLines()).size(), 1u);
}

TEST(AnswerRecord, ALineReadsBackAsItWasKept) {
  const struct {
    const char* name;
    std::string answer, problem, places;
  } cases[] = {
      {"separator and quotes", "1;2 \"3\"", "12*3=", "2"},
      {"a formula a spreadsheet would run", "=1+1", "- 9/7- 2/10=", "-1"},
      {"a leading quote", "'5", "+ 1*1=", "'"},
      {"Cyrillic and an at sign", W("@ответ"), "5*3=", W("два")},
      {"empty", "", "5*3=", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordEntry e;
    e.when = e.drill = "31-12-2026 23:59:59";
    e.cardRow = 12;
    e.asked = {"-2", "4", "10", 2, c.places};
    e.number = 7;
    e.problem = c.problem;
    e.rightValue = "-1748.15";
    e.answer = c.answer;
    e.seconds = 61.005;
    const std::string line = RecordLine(e);
    const auto back = ParseRecordLine(line);
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(back->answer, c.answer);
    EXPECT_EQ(back->problem, c.problem);
    EXPECT_EQ(back->asked.places, c.places);
    EXPECT_EQ(back->asked.digits, "-2");
    EXPECT_EQ(back->rightValue, "-1748.15");
    EXPECT_EQ(back->cardRow, 12u);
    EXPECT_DOUBLE_EQ(back->seconds, 61.005);
    // No field a spreadsheet opens begins a formula.
    for (const char* start : {";=", ";+", ";- ", ";@"})
      EXPECT_EQ(Utf8FromCp1251(line).find(start), std::string::npos) << line;
  }
  // A line break typed into an answer never splits the line.
  RecordEntry e;
  e.when = e.drill = "01-01-2000 10:00:00";
  e.cardRow = 1;
  e.number = 1;
  e.rightValue = "1";
  e.answer = "1\r\n2";
  EXPECT_EQ(RecordLine(e).find_first_of("\r\n"), std::string::npos);
}

TEST(AnswerRecord, WhatIsNoWholeLineIsDropped) {
  CardFixture b;
  DrillWith(b, ThreeAnswers(b.form));
  const std::string whole = b.folder.Read("Owl.answers.csv");
  const std::string lastLine = LinesOf(whole).back() + "\r\n";
  const std::string before = whole.substr(0, whole.size() - lastLine.size());
  // Cut anywhere inside the last line (its line end included), the line is gone.
  for (size_t cut = 1; cut < lastLine.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut));
    const RecordText text = ReadRecordText(before + lastLine.substr(0, cut));
    EXPECT_EQ(text.entries.size(), 2u);
    EXPECT_TRUE(text.tornEnd || cut == lastLine.size() - 1);
    EXPECT_EQ(text.dropped, 1u);
  }
  // Lines that are no entry, whoever wrote them, count for nothing.
  const RecordText edited = ReadRecordText(before + "hello;world\r\n" + lastLine + "\r\n");
  EXPECT_EQ(edited.entries.size(), 3u);
  EXPECT_EQ(edited.dropped, 2u);

  // The next drill after a torn end: the record is written anew without the torn line, and
  // every line of the new drill reads.
  b.folder.Write("Owl.answers.csv", before + lastLine.substr(0, 20));
  DrillWith(b, ThreeAnswers(b.form));
  const auto record = Load(b);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->dropped, 0u);
  ASSERT_EQ(record->entries.size(), 5u);
  for (const auto& e : record->entries) EXPECT_EQ(e.end, DrillEnd::Finished);
  EXPECT_EQ(record->entries[4].cardRow, 2u);
  EXPECT_FALSE(b.folder.Exists("Owl.answers.csv.new"));
}

TEST(AnswerRecord, ADrillIsFinishedOnlyWhenTheCardHoldsItsRow) {
  const struct {
    const char* name;
    std::function<void(CardFixture&)> after;  // done to the card after two drills
    std::vector<DrillEnd> ends;               // of the two drills
  } cases[] = {
      {"both rows on the card", [](CardFixture&) {}, {DrillEnd::Finished, DrillEnd::Finished}},
      {"the last row lost",
       [](CardFixture& b) {
         auto lines = b.CardLines();
         lines.erase(lines.begin() + 6);
         b.PutCard(lines);
       },
       {DrillEnd::Finished, DrillEnd::NotRecorded}},
      {"the card made anew",
       [](CardFixture& b) { b.PutCard(Card("Owl", {})); },
       {DrillEnd::NotRecorded, DrillEnd::NotRecorded}},
      {"another row in the second's place",
       [](CardFixture& b) {
         auto lines = b.CardLines();
         lines[6] = SampleRow("edited");  // 7 right, not the drill's 1
         b.PutCard(lines);
       },
       {DrillEnd::Finished, DrillEnd::NotRecorded}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFixture b;
    DrillWith(b, ThreeAnswers(b.form));
    b.clock.ms += 1000;
    DrillWith(b, {Answer(b.form, 1, "36.8", true)});
    c.after(b);
    const auto record = Load(b);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->entries.size(), 4u);
    EXPECT_EQ(record->entries[0].end, c.ends[0]);
    EXPECT_EQ(record->entries[3].end, c.ends[1]);
  }
  // A drill that named a row the card never got is not taken for the drill that got it later.
  CardFixture b;
  DrillWith(b, ThreeAnswers(b.form));
  b.PutCard(Card("Owl", {}));  // as if the row had never been written
  b.clock.ms += 1000;
  DrillWith(b, ThreeAnswers(b.form));
  const auto record = Load(b);
  ASSERT_TRUE(record);
  ASSERT_EQ(record->entries.size(), 6u);
  EXPECT_EQ(record->entries[0].end, DrillEnd::NotRecorded);
  EXPECT_EQ(record->entries[3].end, DrillEnd::Finished);
  EXPECT_EQ(record->entries[3].cardRow, 1u);
}

TEST(AnswerRecord, TheLast20000AnswersAreKeptInOrder) {
  CardFixture b;
  const Form& form = b.form;
  constexpr int kAnswers = 25000, kBatch = 500;
  std::optional<RecordState> state;  // as a program that goes on adding keeps it
  for (int start = 0; start < kAnswers; start += kBatch) {
    std::vector<RecordEntry> batch;
    for (int i = start; i < start + kBatch; ++i) {
      RecordEntry e;
      e.when = e.drill = "01-01-2000 10:00:00";
      e.cardRow = 1;
      e.asked = PracticeSettings(form).AsTyped();
      e.number = i + 1;
      e.rightValue = "1";
      e.answer = std::to_string(i);
      batch.push_back(e);
    }
    ASSERT_TRUE(AddToRecord(b.disk, "Owl", batch, &state));
    // Never much past the bound on disk.
    EXPECT_LE(LinesOf(b.folder.Read("Owl.answers.csv")).size(), 1 + kRecordKept + kRecordSlack);
  }
  const RecordText text = ReadRecordText(b.folder.Read("Owl.answers.csv"));
  ASSERT_EQ(text.entries.size(), kRecordKept);
  for (size_t i = 0; i < text.entries.size(); ++i)
    ASSERT_EQ(text.entries[i].number, static_cast<int>(kAnswers - kRecordKept + i) + 1);
  EXPECT_EQ(LinesOf(b.folder.Read("Owl.answers.csv")).front(), kHeader);
  EXPECT_FALSE(b.folder.Exists("Owl.answers.csv.new"));
}

TEST(AnswerRecord, WhatAnotherProgramWroteMeanwhileIsReadFirst) {
  const struct {
    const char* name;
    std::function<void(CardFixture&)> meanwhile;
    size_t entries;  // read afterwards
  } cases[] = {
      {"nothing", [](CardFixture&) {}, 6},
      {"a drill of a second program",
       [](CardFixture& b) {
         Rig<GivenFiles, PupilCard> other(b.disk);
         SetUpPupil(other.form, "Owl");
         DrillWith(other, ThreeAnswers(other.form));
       },
       9},
      // Killed in its append: the torn end must not run into this program's next line.
      {"a second program's torn line",
       [](CardFixture& b) {
         b.folder.Write("Owl.answers.csv",
                        b.folder.Read("Owl.answers.csv") + "01-01-2000 10:00:00;01-01");
       },
       6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardFixture b;
    DrillWith(b, ThreeAnswers(b.form));
    c.meanwhile(b);
    b.clock.ms += 1000;
    DrillWith(b, ThreeAnswers(b.form));
    const auto record = Load(b);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->dropped, 0u);
    ASSERT_EQ(record->entries.size(), c.entries);
    for (const auto& e : record->entries) EXPECT_EQ(e.end, DrillEnd::Finished);
    EXPECT_EQ(record->entries.back().cardRow, RowsOf(b.CardLines()).size());
  }
}

// One run of the program in a folder, over `fs`.
struct ProgramRun : Rig<GivenFiles, PupilCard> {
  explicit ProgramRun(FileSystem& fs) : Rig(fs) { SetUpPupil(form, "Owl"); }
};

// Stopped dead after each number of file calls of `faulted`, then a drill of one answer in a
// new run: every row on the card has all its lines, finished; no line of a drill the card
// lacks reads as finished; nothing read is a torn line.
void RecordKillSweep(const std::function<void(ProgramRun&)>& faulted) {
  auto prepare = [](CardFixture& b) {
    ProgramRun first(b.disk);
    DrillWith(first, ThreeAnswers(first.form));
  };
  CardFixture clean;
  prepare(clean);
  const int total = CallsOfAWholeRun(clean.disk, [&](FileSystem& fs) {
    ProgramRun run(fs);
    faulted(run);
  });
  int lost = 0, torn = 0;
  for (int budget = 0; budget <= total; ++budget) {
    SCOPED_TRACE("stopped after " + std::to_string(budget) + " of " + std::to_string(total));
    CardFixture b;
    prepare(b);
    {
      StoppingFileSystem killed(b.disk, budget);
      ProgramRun run(killed);
      run.clock.ms += 1000;
      faulted(run);
    }
    ProgramRun next(b.disk);
    next.clock.ms += 2000;
    DrillWith(next, {Answer(next.form, 1, "36.8", true)});
    const auto record = Load(b);
    ASSERT_TRUE(record);
    const size_t rows = RowsOf(b.CardLines()).size();
    // Every row on the card: its drill's lines are there, finished.
    for (size_t row = 1; row <= rows; ++row) {
      const auto n = std::count_if(record->entries.begin(), record->entries.end(), [&](auto& e) {
        return e.cardRow == row && e.end == DrillEnd::Finished;
      });
      if (n == 0) ++lost;
    }
    for (const auto& e : record->entries) {
      // A finished line names a row the card holds.
      if (e.end == DrillEnd::Finished) {
        EXPECT_LE(e.cardRow, rows);
      }
      // A line read is one a drill wrote whole: its answer and value as given.
      if (e.rightValue != "36.8" ||
          (e.answer != "36.8" && e.answer != "36,9" && e.answer != W("сорок") && e.answer != "")) {
        ++torn;
      }
    }
    EXPECT_EQ(record->entries.back().end, DrillEnd::Finished);
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(torn, 0);
}

TEST(AnswerRecordKill, AFinishedDrill) {
  RecordKillSweep([](ProgramRun& r) { DrillWith(r, ThreeAnswers(r.form)); });
}

TEST(AnswerRecordKill, AnAbandonedDrillThenAFinishedOne) {
  RecordKillSweep([](ProgramRun& r) {
    DrillWith(r, ThreeAnswers(r.form), true);
    r.clock.ms += 500;
    DrillWith(r, ThreeAnswers(r.form));
  });
}

}  // namespace
}  // namespace tq::test
