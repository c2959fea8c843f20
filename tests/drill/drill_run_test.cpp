/*
 * Plays whole drills through Command2_Click against a fake clock, queued random draws and scripted
 * dialogs, then checks what the pupil saw and what the card was told. A test queues its draws,
 * answers and button presses first, because Run returns when the drill is over. While it runs, the
 * onOpen callback lets a test move the clock or the window, or read Text8, as a dialog opens. The
 * queued draws have to fit both the settings and the clock's seconds, since these decide how many
 * draws a problem takes.
 */
#include "drill/drill_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "drill/spoken_words.h"
#include "runtime/numbers.h"
#include "tests/drill/problem_draws.h"

namespace tq {
namespace {

using test::Harness;
using test::ProblemSetup;
using test::W;

// The problem "5*3=" (value 15): one digit, one pair, neither minus nor division.
const ProblemSetup kFiveTimesThree{"1", "1", "", 0, 0, {{.5f, .25f}}};

// A card that records the hooks and spends time in BeginCardDrill, as a card on a slow disk
// would; that time must not count in the drill's elapsed time.
class SlowCard final : public test::RecordingCard {
 public:
  explicit SlowCard(test::FakeClock& clock) : clock_(clock) {}
  // The 5 seconds pass inside the hook, so a start time read before it would show up: the
  // ten-problem drill below would report 88.4 seconds instead of 83.4.
  void BeginCardDrill() override {
    RecordingCard::BeginCardDrill();
    clock_.ms += 5000;
  }

 private:
  test::FakeClock& clock_;
};

// A harness with the drill's settings and `problems` problems queued, the clock at 12:00:00.
struct DrillHarness : Harness {
  // The order of these two members matters: the card needs the clock of the Harness base, which is
  // built first, and the context needs the finished card.
  SlowCard slowCard{clock};
  Context slowContext{form, services, slowCard};

  // Queues 23 spins per term, which fits a clock at second 0; a test that starts at another second
  // passes 0 problems and queues its own draws. For 5*3 that is 23 spins of 2 draws, so 46 a
  // problem, and the last two make the operands.
  DrillHarness(const ProblemSetup& setup, const std::string& count, int problems) {
    test::ApplySettings(*this, setup);
    form.PupilTypes(ControlId::Text7, count);
    test::SetClockSeconds(*this, 0);
    for (int i = 0; i < problems; ++i) test::QueueProblemDraws(*this, setup, 23);
  }
  // std::nullopt is a cancelled prompt and "" one that was emptied and confirmed. Answers and
  // presses go into separate queues, so their order matters within each queue, not between them.
  void Answer(std::optional<std::string> text) { dialogs.texts.push_back(std::move(text)); }
  void Press(MessageAnswer button) { dialogs.buttons.push_back(button); }
  void Run() { Command2_Click(slowContext); }
  // Needs at least one dialog to have been shown, as back() on an empty list is undefined.
  const test::ShownDialog& Last() const { return dialogs.shown.back(); }
};

// The time brings its own first character, a blank or a minus, as in " 83.4" and "-86398", so a
// time that isn't negative has two blanks before it. The count is the text as typed, even "2.5" or
// "abc".
std::string Summary(const char* count, const char* time, int right, const char* percent) {
  return W(std::string("Вы решили ") + count + " примеров\rза " + time + " секунд...\r" +
           "Правильно решено " + std::to_string(right) + "  ( " + percent + "%).");
}

// Eight answers of 15 and two of 14 give messages 0 to 7 as praise, 8 and 9 as corrections and 10
// as the summary. Prompts aren't among the messages.
TEST(DrillRun, WorkedExampleTenProblemsEightRight) {
  DrillHarness h(kFiveTimesThree, "10", 10);
  h.form.SignedIn = -1;
  bool advanced = false;
  h.dialogs.onOpen = [&](const test::ShownDialog& d) {
    if (d.isPrompt && !advanced) {
      // The flag lets this happen at the first prompt alone; without it each of the ten prompts
      // would add another 83.47 seconds.
      h.clock.ms += 83470;  // the whole drill's thinking time, counted from the first asking
      advanced = true;
    }
  };
  for (int i = 0; i < 10; ++i) {
    h.Answer(i < 8 ? "15" : "14");
    h.Press(MessageAnswer::Ok);
  }
  h.Press(MessageAnswer::Ok);  // the summary
  h.Run();
  const auto messages = h.dialogs.MessagesUtf8();
  ASSERT_EQ(messages.size(), 11u);
  EXPECT_EQ(messages[0], "Правильно !!!");
  EXPECT_EQ(messages[8], " 15, а не 14");
  EXPECT_EQ(h.Last().text, Summary("10", " 83.4", 8, "80"));
  EXPECT_EQ(h.Last().style, MessageStyle::Plain);
  EXPECT_EQ(h.Last().title, "zolv");
  EXPECT_EQ(h.form.CorrectCount, 8);
  EXPECT_EQ(h.form.Text(ControlId::Text8), "");
  EXPECT_EQ(h.slowCard.calls, (std::vector<std::string>{"Begin", "Finish"}));
  ASSERT_EQ(h.slowCard.records.size(), 1u);
  EXPECT_EQ(h.slowCard.records[0].outcome.correctCount, 8);
  EXPECT_EQ(h.slowCard.records[0].outcome.percent, 80);
  // 43283.47 s as a float is 43283.46875; the card gets the time not cut to tenths.
  EXPECT_EQ(h.slowCard.records[0].outcome.elapsedSeconds, 83.46875f);
  // Ten problems of 46 draws make 460, and all must be used up: a drill that spins too few times
  // or skips a problem leaves some behind.
  EXPECT_TRUE(h.random.draws.empty());
}

// The card gets the settings the drill asked with, as typed: a greyed minus box as it stands,
// the places only when division is ticked, and nothing the pupil types while it runs.
TEST(DrillRun, TheCardsRecordHoldsTheSettingsAsTheDrillAskedThem) {
  // The last spin holds three draws, for the operator and the two operands, which fits the ticked
  // box. Unticked, a spin takes two, so the problem isn't 5*3 and a draw stays queued; the test
  // therefore checks the record and neither the verdict nor the queue.
  for (const int16_t division : {0, 1}) {
    const ProblemSetup setup{"1", " 01", "2.50", 2, division, {{.1f, .5f, .25f}}};
    DrillHarness h(setup, "1.0", 1);
    h.form.SignedIn = -1;
    h.dialogs.onOpen = [&](const test::ShownDialog& d) {
      // The problem is already built and on show at this point, so the record must still say " 01"
      // and not 3.
      if (d.isPrompt) h.form.PupilTypes(ControlId::Text6, "3");
    };
    h.Answer("15");
    h.Press(MessageAnswer::Ok);
    h.Press(MessageAnswer::Ok);
    h.Run();
    ASSERT_EQ(h.slowCard.records.size(), 1u) << "division " << division;
    const TypedSettings& asked = h.slowCard.records[0].asked;
    EXPECT_EQ(asked.digits, "1");
    EXPECT_EQ(asked.pairs, " 01");
    EXPECT_EQ(asked.problems, "1.0");
    EXPECT_EQ(asked.minusBox, 2);
    EXPECT_EQ(asked.places, division ? std::optional<std::string>("2.50") : std::nullopt);
  }
}

// Dialogs 0 and 2 are the prompts, with the first verdict between them. A prompt opens at the
// window's x and 3450 below its y: 200 + 3450 = 3650, then 2000.5 + 3450 = 5450.5. The place must
// be worked out again for each problem, or the second prompt would open where the window used to
// be.
TEST(DrillRun, ShowsEachProblemWhileAskingAtTheWindowsPlace) {
  DrillHarness h(kFiveTimesThree, "2", 2);
  h.form.HostMoved(100, 200);
  std::vector<std::string> shownWhileAsking;
  h.dialogs.onOpen = [&](const test::ShownDialog& d) {
    if (d.isPrompt) {
      shownWhileAsking.push_back(h.form.Text(ControlId::Text8));
      // The first prompt's place is settled before this runs, so the move shows in the second one.
      h.form.HostMoved(1000, 2000.5f);  // dragged while the prompt is open
    }
  };
  h.Answer("15");
  h.Press(MessageAnswer::Ok);
  h.Answer("15");
  h.Press(MessageAnswer::Ok);
  h.Press(MessageAnswer::Ok);
  h.Run();
  const test::ShownDialog& ask = h.dialogs.shown[0];
  EXPECT_TRUE(ask.isPrompt);
  EXPECT_EQ(ask.text, W("Введите ответ пжлста"));
  EXPECT_EQ(ask.title, "Tallyquin");
  EXPECT_EQ(ask.defaultText, "0");
  ASSERT_TRUE(ask.position);
  EXPECT_EQ(ask.position->x, 100);
  EXPECT_EQ(ask.position->y, 3650);
  ASSERT_TRUE(h.dialogs.shown[2].position);
  EXPECT_EQ(h.dialogs.shown[2].position->x, 1000);
  EXPECT_EQ(h.dialogs.shown[2].position->y, 5450.5f);
  EXPECT_EQ(shownWhileAsking, (std::vector<std::string>{"5*3=", "5*3="}));
  EXPECT_TRUE(h.slowCard.calls.empty()) << "no card hook while nobody is signed in";
}

struct GuardCase {
  const char* digits;
  const char* pairs;
  bool stops;
};

// At 4 digits the edge lies between 10 and 11 pairs. The guard is no plain limit on digits times
// pairs: 4*11 = 44 stops, while -2*-120 = 240 passes. Two negative settings can stop a drill as
// well, as -2 with -121 does.
TEST(DrillRun, SizeGuardStopsBeforeAnythingHappens) {
  const GuardCase cases[] = {
      {"4.5", "10", false}, {"4", "11", true},    {"4", "10", false},
      {"20", "4", true},    {"-2", "-121", true}, {"-2", "-120", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + " " + c.pairs);
    // A count of -1 asks no problem, so a drill that passes goes straight to its summary.
    DrillHarness h({c.digits, c.pairs, "", 0, 0, {}}, "-1", 0);
    h.form.SignedIn = -1;
    h.form.PupilTypes(ControlId::Text8, "kept");
    // The 7 and the "kept" above are marks: a guard that came after the form's reset would wipe
    // them.
    h.form.CorrectCount = 7;
    h.Press(MessageAnswer::Ok);
    h.Run();
    // One dialog in both cases, either the refusal or the summary of a drill without problems.
    ASSERT_EQ(h.dialogs.shown.size(), 1u);
    EXPECT_EQ(h.random.taken, 0);
    if (c.stops) {
      EXPECT_EQ(h.Last().text, W("Слишком много всего..."));
      EXPECT_EQ(h.Last().style, MessageStyle::Critical);
      EXPECT_EQ(h.Last().title, W("Э-э-э... да ты крут."));
      EXPECT_TRUE(h.slowCard.calls.empty());
      EXPECT_EQ(h.form.Text(ControlId::Text8), "kept");
      EXPECT_EQ(h.form.CorrectCount, 7);
    } else {
      EXPECT_EQ(h.Last().text, Summary("-1", " 0", 0, "0"));
      EXPECT_EQ(h.slowCard.calls, (std::vector<std::string>{"Begin", "Finish"}));
    }
  }
}

struct CountCase {
  const char* text;  // of Text7
  // Also the number of problems the harness queues, so asking one too many would find no draws.
  int asked;         // all answered right
  const char* percent;
};

TEST(DrillRun, ProblemCountsAskTheirWholePartAndScoreAgainstTheCount) {
  const CountCase cases[] = {
      {"2.5", 2, "80"},
      {"-3", 0, "0"},
      {".5", 0, "0"},
      // A count that reads as 0 asks nothing and scores 0, not 0 / 0.
      {"0", 0, "0"},
      {"", 0, "0"},
      {"abc", 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DrillHarness h(kFiveTimesThree, c.text, c.asked);
    h.form.SignedIn = -1;
    for (int i = 0; i < c.asked; ++i) {
      h.Answer("15");
      h.Press(MessageAnswer::Ok);
    }
    h.Press(MessageAnswer::Ok);
    h.Run();
    // A prompt and a verdict for each problem, then the summary.
    EXPECT_EQ(h.dialogs.shown.size(), static_cast<size_t>(2 * c.asked + 1));
    // The time stays 0 although the card's hook has moved the clock by 5 seconds.
    EXPECT_EQ(h.Last().text, Summary(c.text, " 0", c.asked, c.percent));
    ASSERT_EQ(h.slowCard.records.size(), 1u);
    EXPECT_EQ(h.slowCard.records[0].outcome.percent, ParseNumber(c.percent));
    // In floating point 0 / -3 is a minus zero, which EXPECT_EQ takes as equal to 0, so the sign
    // bit is looked at as well.
    EXPECT_FALSE(std::signbit(h.slowCard.records[0].outcome.percent)) << "no minus zero";
    EXPECT_TRUE(h.random.draws.empty());
  }
}

struct JudgeCase {
  const char* name;
  ProblemSetup setup;
  // What Text8 must hold when the prompt opens, which shows that the queued draws made the
  // intended problem.
  const char* problem;
  std::string answer;
  std::string wrongMessage;  // empty: judged right
};

// The draws of a few problems of the judgement's table.
const ProblemSetup kTwentyThreeFifths{"2", "1", "2", 0, 1, {{.125f, .145f, .045f}}};
const ProblemSetup kMinusAndQuotient{
    "2", "2", "2", 1, 1, {{.25f, .75f, .5f, .25f}, {.875f, .125f, .8125f, .0625f}}};
// At three places the quotients are .428 and .333, together .761. The uncut sum, .7619, would
// round to .762, which the table has as a wrong answer. A draw of 0 still makes the operand 1.
const ProblemSetup kThreeSeventhsAndOneThird{"1", "2", "3",
                                             0,   1,   {{.25f, .25f, .65f}, {.25f, 0, .25f}}};
// Places of -1 cut to tens, so 11.857 becomes 10.
const ProblemSetup kEightyThreeSevenths{"2", "1", "-1", 0, 1, {{.125f, .8125f, .0625f}}};
// 9999 * 9999 is 99980001, which a float can't hold: floats are 8 apart there and the nearest is
// 99980000.
const ProblemSetup kNines{"4", "1", "", 0, 0, {{.99995f, .99995f}}};
// Ten terms of 4 digits, products and quotients to 4 places, added and taken away.
const ProblemSetup kTenTerms{"4",
                             "10",
                             "4",
                             1,
                             1,
                             {{.75f, .75f, .99995f, .99995f},
                              {.25f, .25f, .5f, .0625f},
                              {.75f, .25f, .123f, .777f},
                              {.25f, .75f, .9f, .1f},
                              {.75f, .75f, .31f, .62f},
                              {.25f, .25f, .99f, .999f},
                              {.75f, .25f, .05f, .3f},
                              {.25f, .75f, .45f, .55f},
                              {.75f, .25f, .7f, .0001f},
                              {.75f, .75f, .2f, .8f}}};
// The products and 7299/1 add up to 100555850. The other quotients, each cut to 4 places, give
// -8.7859 + .2711 - .9918 + .4831 = -9.0235, which leaves 100555840.9765.
const char* const kTenTermsText =
    "9999*9999- 5500/626+ 2107/7771- 9099*1900+ 3790*6580- 9910/9991+ 1450/3001- 5049*5950+ "
    "7299/1+ 2800*8200=";

// 83/7 cut to 400 places (its 400th place is a 1), or one unit more in the last place.
std::string FourHundredPlaces(bool oneMore) {
  // "11." is 3 characters, so size - 3 is the index of the next decimal, and 857142 repeats until
  // 3 + 400 = 403 characters are there.
  std::string text = "11.";
  while (text.size() < 403) text += "857142"[(text.size() - 3) % 6];
  // This turns the last 1 into a 2. A 9 there would need a carry, which this doesn't do, so
  // another quotient or length needs a look at its last digit.
  if (oneMore) ++text.back();
  return text;
}

// A wrong message starts with a blank, or with the minus of a negative value. The row with 4.59 is
// there because 4.6 as a float lies just below 4.6, so cutting it once more would lose a
// hundredth. Empty places cut to whole numbers: .1*.1+ .1/1 is .01 + 0. The setups copied into the
// rows must stay above the table, since a file's objects are initialised from top to bottom.
const JudgeCase kJudgeCases[] = {
    {"Right", kFiveTimesThree, "5*3=", "15", ""},
    {"TrailingZerosRight", kFiveTimesThree, "5*3=", "15.000", ""},
    {"ExactlyNotNearly", kFiveTimesThree, "5*3=", "15.0000001", " 15, а не 15.0000001"},
    {"ReadsTheLeadingNumber", kFiveTimesThree, "5*3=", "15 apples", ""},
    {"Wrong", kFiveTimesThree, "5*3=", "14", " 15, а не 14"},
    {"BlanksReadAsZero", kFiveTimesThree, "5*3=", "   ", " 15, а не    "},
    {"DefaultZero", kFiveTimesThree, "5*3=", "0", " 15, а не 0"},
    {"BeyondFloatRange", kFiveTimesThree, "5*3=", "1e39", " 15, а не 1e39"},
    {"FarBelowEveryValue", kFiveTimesThree, "5*3=", "1e-999999999", " 15, а не 1e-999999999"},
    {"FourHundredDigitsWrong", kFiveTimesThree, "5*3=", std::string(400, '9'),
     " 15, а не " + std::string(400, '9')},
    // No answer longer than 1000 characters is right, blanks or not.
    {"LongestAnswerRight", kFiveTimesThree, "5*3=", "15" + std::string(998, ' '), ""},
    {"AnswerTooLong", kFiveTimesThree, "5*3=", "15" + std::string(999, ' '),
     " 15, а не 15" + std::string(999, ' ')},
    {"ProductOfOperandsInExponentForm",
     {"20", "1", "", 0, 0, {{.5f, .5f}}},
     "5.5E+19*5.5E+19=",
     "3.025e39",
     ""},
    {"ProductOfOperandsInExponentFormWrong",
     {"20", "1", "", 0, 0, {{.5f, .5f}}},
     "5.5E+19*5.5E+19=",
     "1e40",
     " 3025" + std::string(36, '0') + ", а не 1e40"},
    {"QuotientCutExactly", kTwentyThreeFifths, "23/5=", "4.6", ""},
    {"QuotientWithATrailingZero", kTwentyThreeFifths, "23/5=", "4.60", ""},
    {"QuotientWithAComma", kTwentyThreeFifths, "23/5=", "4,6", ""},
    {"QuotientNotCutTwice", kTwentyThreeFifths, "23/5=", "4.59", " 4.6, а не 4.59"},
    {"SecondCommaEndsTheNumber", kTwentyThreeFifths, "23/5=", "4,6,1", ""},
    {"SumOfAProductAndAQuotient",
     {"2", "2", "2", 0, 1, {{.75f, 0, 0}, {.125f, .77f, .085f}}},
     "10*10+ 79/9=",
     "108.77",
     ""},
    {"ProductAbove2To24", kNines, "9999*9999=", "99980001", ""},
    {"ProductAbove2To24Wrong", kNines, "9999*9999=", "99980000", " 99980001, а не 99980000"},
    {"FractionBelowOne", kThreeSeventhsAndOneThird, "3/7+ 1/3=", "0.761", ""},
    {"FractionBelowOneWithAComma", kThreeSeventhsAndOneThird, "3/7+ 1/3=", "0,761", ""},
    {"FractionBelowOneWithoutItsZero", kThreeSeventhsAndOneThird, "3/7+ 1/3=", ",761", ""},
    {"FractionBelowOneWrong", kThreeSeventhsAndOneThird, "3/7+ 1/3=", "0.762", " .761, а не 0.762"},
    {"WholeDivisorOfTen", {"2", "1", "2", 0, 1, {{.25f, .92f, .095f}}}, "92/10=", "9.2", ""},
    {"TenTermsOfFourDigits", kTenTerms, kTenTermsText, "100555840.9765", ""},
    {"TenTermsOfFourDigitsWithAComma", kTenTerms, kTenTermsText, "100555840,9765", ""},
    // The float nearest the value is 100555840, and floats 8 apart there.
    {"TenTermsOfFourDigitsWrong", kTenTerms, kTenTermsText, "100555841",
     " 100555840.9765, а не 100555841"},
    {"TenTermsOfFourDigitsLastPlaceWrong", kTenTerms, kTenTermsText, "100555840.9766",
     " 100555840.9765, а не 100555840.9766"},
    {"QuotientCutToTens", kEightyThreeSevenths, "83/7=", "10", ""},
    {"QuotientCutToTensWrong", kEightyThreeSevenths, "83/7=", "11", " 10, а не 11"},
    {"QuotientCutToFourHundredPlaces",
     {"2", "1", "400", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     FourHundredPlaces(false),
     ""},
    {"QuotientCutToFourHundredPlacesWrong",
     {"2", "1", "400", 0, 1, {{.125f, .8125f, .0625f}}},
     "83/7=",
     FourHundredPlaces(true),
     " " + FourHundredPlaces(false) + ", а не " + FourHundredPlaces(true)},
    {"OperandsBelowOne",
     {"0", "2", "", 0, 1, {{.75f, .5f, .5f}, {.25f, .9f, .9f}}},
     ".1*.1+ .1/1=",
     "0.01",
     ""},
    {"NegativeValueWrong", kMinusAndQuotient, "- 55*32+ 83/7=", "1748.15",
     "-1748.15, а не 1748.15"},
    {"NegativeValueRight", kMinusAndQuotient, "- 55*32+ 83/7=", "-1748.15", ""},
    // The decimal comma reads as the point; the verdict shows the answer as typed.
    {"CommaRight", kMinusAndQuotient, "- 55*32+ 83/7=", "-1748,15", ""},
    {"CommaWrong", kMinusAndQuotient, "- 55*32+ 83/7=", "1748,15", "-1748.15, а не 1748,15"},
    {"CommaBeforeDigits", {"1", "1", "1", 0, 1, {{.25f, .05f, .15f}}}, "1/2=", ",5", ""},
    {"NegativeFractionWithAComma",
     {"1", "2", "1", 1, 1, {{.25f, .25f, .9f, .65f}, {.25f, .25f, .15f, .95f}}},
     "- 9/7- 2/10=",
     "-1,4",
     ""},
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of JudgeCase. A
// failing row is then printed by name and not as raw bytes.
void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.name; }

class JudgeTable : public testing::TestWithParam<JudgeCase> {};

// Plays a one-problem drill for each row, so the dialogs are the prompt, the verdict and the
// summary, in that order.
TEST_P(JudgeTable, JudgesExactlyAndNamesTheValue) {
  const JudgeCase& c = GetParam();
  DrillHarness h(c.setup, "1", 1);
  std::string shown;
  h.dialogs.onOpen = [&](const test::ShownDialog& d) {
    // Read while the prompt is open, because Text8 is empty again once the drill ends.
    if (d.isPrompt) shown = h.form.Text(ControlId::Text8);
  };
  h.Answer(W(c.answer));
  h.Press(MessageAnswer::Ok);
  h.Press(MessageAnswer::Ok);
  h.Run();
  EXPECT_EQ(shown, c.problem);
  ASSERT_EQ(h.dialogs.shown.size(), 3u);
  const test::ShownDialog& verdict = h.dialogs.shown[1];
  EXPECT_EQ(verdict.text, W(c.wrongMessage.empty() ? "Правильно !!!" : c.wrongMessage));
  EXPECT_EQ(verdict.style, MessageStyle::Plain);
  EXPECT_EQ(verdict.title, "zolv");
  // A screen reader hears the verdict and the summary in words.
  EXPECT_EQ(verdict.spokenAs, VerdictInWords(c.wrongMessage.empty(), h.form.CorrectAnswer));
  // Nothing moves the clock here, hence zero seconds; with one problem the score is either one and
  // a hundred percent or zero and zero percent.
  EXPECT_EQ(h.dialogs.shown[2].spokenAs,
            W(c.wrongMessage.empty() ? "Вы решили один пример за ноль секунд. Правильно решено "
                                       "один, сто процентов"
                                     : "Вы решили один пример за ноль секунд. Правильно решено "
                                       "ноль, ноль процентов"));
  EXPECT_EQ(h.form.CorrectCount, c.wrongMessage.empty() ? 1 : 0);
}

// The row names become test names, so a new row needs a unique one made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Drill, JudgeTable, testing::ValuesIn(kJudgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Compared as floats, the nine answers from 99979996 to 99980004 would all become 99980000 and
// pass. The loop runs one further on both sides and expects a single right answer.
TEST(DrillRun, AProductBeyondFloatPrecisionAcceptsItsValueAlone) {
  for (int answer = 99979995; answer <= 99980005; ++answer) {
    DrillHarness h(kNines, "1", 1);
    h.Answer(std::to_string(answer));
    h.Press(MessageAnswer::Ok);
    h.Press(MessageAnswer::Ok);
    h.Run();
    EXPECT_EQ(h.form.CorrectCount, answer == 99980001 ? 1 : 0) << answer;
  }
}

// Cancelling and emptying the prompt must act alike. The dialogs are prompt, confirmation, the
// same prompt again, verdict and summary, so the summary still counts one problem, scored at 100
// percent.
TEST(DrillRun, EmptyAnswerConfirmedWithNoAsksTheSameProblemAgain) {
  for (const std::optional<std::string>& empty :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(empty ? "emptied" : "cancelled");
    DrillHarness h(kFiveTimesThree, "1", 1);
    std::vector<std::string> shownWhileAsking;
    h.dialogs.onOpen = [&](const test::ShownDialog& d) {
      if (d.isPrompt) shownWhileAsking.push_back(h.form.Text(ControlId::Text8));
      // Moves the window while the confirmation is open, so the repeated prompt must read the
      // place anew: 400 + 3450 = 3850.
      if (!d.isPrompt && d.style == MessageStyle::CriticalYesNo) h.form.HostMoved(300, 400);
    };
    h.Answer(empty);
    h.Press(MessageAnswer::No);
    h.Answer("15");
    h.Press(MessageAnswer::Ok);
    h.Press(MessageAnswer::Ok);
    h.Run();
    ASSERT_EQ(h.dialogs.shown.size(), 5u);
    const test::ShownDialog& sure = h.dialogs.shown[1];
    EXPECT_EQ(sure.text, W("УВЕРЕН????"));
    EXPECT_EQ(sure.style, MessageStyle::CriticalYesNo);
    EXPECT_EQ(sure.title, "Tallyquin");
    ASSERT_TRUE(h.dialogs.shown[2].isPrompt);
    EXPECT_EQ(h.dialogs.shown[2].position->x, 300);
    EXPECT_EQ(h.dialogs.shown[2].position->y, 3850);
    EXPECT_EQ(shownWhileAsking, (std::vector<std::string>{"5*3=", "5*3="}));
    // Message 0 is the confirmation, so the verdict comes at 1.
    EXPECT_EQ(h.dialogs.MessagesUtf8()[1], "Правильно !!!");
    EXPECT_EQ(h.Last().text, Summary("1", " 0", 1, "100"));
    EXPECT_TRUE(h.random.draws.empty()) << "the same problem, not a new one";
  }
}

// Two answered problems give four dialogs, and the third prompt with its confirmation makes six,
// with no summary after them. The count of right answers and ExpressionText outlast the abandoned
// drill, while Text8 is emptied. Without a sign-in the card hears nothing, not even the
// abandoning.
TEST(DrillRun, AbandonAtTheThirdProblemClosesTheCardAndShowsNoSummary) {
  for (const int16_t signedIn : {int16_t{-1}, int16_t{0}}) {
    SCOPED_TRACE(signedIn);
    DrillHarness h(kFiveTimesThree, "5", 3);
    h.form.SignedIn = signedIn;
    h.Answer("15");
    h.Press(MessageAnswer::Ok);
    h.Answer("15");
    h.Press(MessageAnswer::Ok);
    h.Answer(std::nullopt);
    h.Press(MessageAnswer::Yes);
    h.Run();
    EXPECT_EQ(h.Last().text, W("УВЕРЕН????"));
    EXPECT_EQ(h.dialogs.shown.size(), 6u);
    EXPECT_EQ(h.form.CorrectCount, 2);
    EXPECT_EQ(h.form.Text(ControlId::Text8), "");
    EXPECT_EQ(h.form.ExpressionText, "5*3=");
    const std::vector<std::string> hooks =
        signedIn ? std::vector<std::string>{"Begin", "Abandon"} : std::vector<std::string>{};
    EXPECT_EQ(h.slowCard.calls, hooks);
  }
}

// The drill starts at second 86399 of the day and ends at second 1, and the difference of -86398
// is shown as it is, with no day added. Nobody is signed in, so the card's hook doesn't push the
// clock past midnight early.
TEST(DrillRun, DrillAcrossMidnightMeasuresANegativeTime) {
  DrillHarness h(kFiveTimesThree, "1", 0);
  // Replaces the 12:00:00 set by the harness, which is why it was given 0 problems: draws queued
  // for 23 spins wouldn't fit the 82 taken here.
  h.clock.ms = (23LL * 3600 + 59 * 60 + 59) * 1000;  // seconds 59: 82 spins
  test::QueueProblemDraws(h, kFiveTimesThree, 82);
  h.dialogs.onOpen = [&](const test::ShownDialog& d) {
    if (d.isPrompt) h.clock.ms = 1000;  // 00:00:01
  };
  h.Answer("15");
  h.Press(MessageAnswer::Ok);
  h.Press(MessageAnswer::Ok);
  h.Run();
  EXPECT_EQ(h.Last().text, Summary("1", "-86398", 1, "100"));
}

// The cut goes down, not toward zero: -0.25 is -2.5 tenths, which becomes -3 and prints as "-.3",
// while .05 is half a tenth and becomes 0. Below one second the zero before the point is dropped.
TEST(DrillRun, SummaryTimeIsCutToTenthsInFloats) {
  const struct {
    float elapsed;
    const char* text;
  } cases[] = {{83.47f, " 83.4"}, {0, " 0"},     {0.05f, " 0"},
               {59.99f, " 59.9"}, {0.5f, " .5"}, {-0.25f, "-.3"}};
  for (const auto& c : cases)
    EXPECT_EQ(SummaryText("10", c.elapsed, 8, 80), Summary("10", c.text, 8, "80")) << c.elapsed;
}

}  // namespace
}  // namespace tq
