// Whole drills at every setting the window's fields allow, with the answers worked out by this
// test's own arithmetic from the problem shown: whole numbers scaled by 10^places, each quotient
// cut by integer division. The exactly right answer is always judged right, one unit off in its
// last place never is, and the verdict names the value the test worked out.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "drill/drill_run.h"
#include "tests/support/rig.h"

namespace tq {
namespace {

using test::W;

// The draws of many drills: a seeded sequence in [0, 1).
class SeededDraws final : public RandomSource {
 public:
  float NextRandom() override { return static_cast<float>(engine_() >> 8) / 16777216.0f; }

 private:
  std::mt19937 engine_{20270103};
};

struct SeededPorts {
  test::FakeDialogs dialogs;
  test::FakeClock clock;
  SeededDraws random;
};

int64_t PowerOfTen(int n) {
  int64_t power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

int64_t Digits(const std::string& text, size_t& at) {
  int64_t n = 0;
  const size_t from = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') n = n * 10 + (text[at++] - '0');
  if (at == from) ADD_FAILURE() << "no operand at " << at << " of " << text;
  return n;
}

// The value of a problem of whole operands ("- 55*32+ 83/7="), times 10^places.
int64_t ScaledValue(const std::string& problem, int places) {
  const int64_t scale = PowerOfTen(places);
  int64_t value = 0;
  size_t at = 0;
  while (at < problem.size() && problem[at] != '=') {
    int sign = 1;
    if (problem.compare(at, 2, "- ") == 0 || problem.compare(at, 2, "+ ") == 0) {
      sign = problem[at] == '-' ? -1 : 1;
      at += 2;
    }
    const int64_t a = Digits(problem, at);
    const char op = problem[at++];
    const int64_t b = Digits(problem, at);
    // Operands are positive, so integer division is the floor.
    const int64_t term = op == '*' ? a * b * scale : a * scale / b;
    value += sign * term;
  }
  return value;
}

// A scaled value written with all its places, trailing zeros kept ("4.60"), and `point`.
std::string Written(int64_t scaled, int places, char point) {
  const int64_t scale = PowerOfTen(places);
  const int64_t magnitude = scaled < 0 ? -scaled : scaled;
  std::string text = (scaled < 0 ? "-" : "") + std::to_string(magnitude / scale);
  if (places > 0) {
    const std::string fraction = std::to_string(magnitude % scale + scale).substr(1);
    text += point + fraction;
  }
  return text;
}

// The verdict's form of a scaled value: a sign position, no 0 before the point, no trailing
// zero.
std::string VerdictForm(int64_t scaled, int places) {
  std::string text = Written(scaled, places, '.');
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text[0] != '-') text.insert(0, " ");
  if (text.compare(1, 2, "0.") == 0) text.erase(1, 1);
  return text;
}

TEST(RightAnswers, AtEverySettingTheExactValueIsRightAndOneUnitOffIsWrong) {
  constexpr int kProblems = 8;
  test::Rig<test::TempDisk, test::RecordingCard, SeededPorts> rig;
  int problems = 0;
  for (int digits = 1; digits <= 4; ++digits)
    for (int pairs = 1; pairs <= 10; ++pairs)
      for (const int16_t minus : {0, 1})
        for (const int16_t division : {0, 1})
          for (int places = 0; places <= 4; ++places) {
            const std::string setting = "digits " + std::to_string(digits) + ", pairs " +
                                        std::to_string(pairs) + ", minus " + std::to_string(minus) +
                                        ", division " + std::to_string(division) + ", places " +
                                        std::to_string(places);
            SCOPED_TRACE(setting);
            Form& form = rig.form;
            form.PupilTypes(ControlId::Text5, std::to_string(digits));
            form.PupilTypes(ControlId::Text6, std::to_string(pairs));
            form.PupilTypes(ControlId::Text7, std::to_string(kProblems));
            form.PupilTypes(ControlId::Text1, std::to_string(places));
            form.PupilSetsValue(ControlId::Check2, minus);
            form.PupilSetsValue(ControlId::Check3, division);
            rig.dialogs.shown.clear();

            // Each problem answered in one of four ways, in turn: right with a point, right with
            // a comma, one unit more in the last place, one unit less.
            int asked = 0, rightGiven = 0;
            std::vector<std::string> wantedVerdicts;
            rig.dialogs.onOpen = [&](const test::ShownDialog& d) {
              if (!d.isPrompt) {
                rig.dialogs.buttons.push_back(MessageAnswer::Ok);
                return;
              }
              const std::string problem = form.Text(ControlId::Text8);
              const int64_t value = ScaledValue(problem, places);
              const int way = asked++ % 4;
              std::string answer;
              if (way < 2) {
                answer = Written(value, places, way == 0 ? '.' : ',');
                wantedVerdicts.push_back("Правильно !!!");
                ++rightGiven;
              } else {
                answer = Written(way == 2 ? value + 1 : value - 1, places, '.');
                wantedVerdicts.push_back(VerdictForm(value, places) + ", а не " + answer);
              }
              rig.dialogs.texts.push_back(answer);
            };
            Command2_Click(rig.context);

            ASSERT_EQ(asked, kProblems);
            ASSERT_EQ(rig.dialogs.shown.size(), 2u * kProblems + 1);
            for (int i = 0; i < kProblems; ++i)
              EXPECT_EQ(rig.dialogs.shown[2 * i + 1].text, W(wantedVerdicts[i])) << "problem " << i;
            EXPECT_EQ(form.CorrectCount, rightGiven);
            problems += asked;
          }
  EXPECT_EQ(problems, 4 * 10 * 2 * 2 * 5 * kProblems);
}

}  // namespace
}  // namespace tq
