#include "sheet/worksheet.h"

#include <random>

#include "drill/problem_generator.h"
#include "form/form.h"
#include "form/practice_settings.h"
#include "runtime/numbers.h"
#include "sheet/seeded_random.h"

namespace tq::sheet {
namespace {

// The clock of a drill that starts at a fixed second of a morning lesson.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(int seconds) : ms_((10 * 3600 + seconds) * int64_t{1000}) {}
  int64_t MillisecondsSinceMidnight() override { return ms_; }
  std::string DateText() override { return {}; }

 private:
  int64_t ms_;
};

constexpr int kMostRedraws = 1000;

bool Holds(const Variant& variant, const std::string& text) {
  for (const Problem& problem : variant.problems)
    if (problem.text == text) return true;
  return false;
}

void Append(std::string& to, char c) {
  switch (c) {
    case '.': to += ","; break;
    case '-': to += "−"; break;
    default: to += c;
  }
}

}  // namespace

SheetSettings SheetSettings::Defaults() {
  const Form form;
  const PracticeSettings view(form);
  return {view.Digits(),
          view.Pairs(),
          view.Problems(),
          view.Places(),
          form.Value(ControlId::Check2),
          form.Value(ControlId::Check3)};
}

Variant DrawDrill(const SheetSettings& settings, int seconds, RandomSource& random) {
  Form form;
  form.PupilTypes(ControlId::Text5, PlainNumberText(settings.digits));
  form.PupilTypes(ControlId::Text6, PlainNumberText(settings.pairs));
  form.PupilTypes(ControlId::Text7, PlainNumberText(settings.problems));
  form.PupilTypes(ControlId::Text1, PlainNumberText(settings.places));
  form.PupilSetsValue(ControlId::Check2, settings.minus);
  form.PupilSetsValue(ControlId::Check3, settings.division);
  FixedClock clock(seconds);

  Variant variant;
  variant.seconds = seconds;
  const DrillSetUp drill = SetUpDrill(form, clock);
  const double problems = PracticeSettings(form).Problems();
  for (double i = 1; i <= problems; ++i) {
    BuildProblem(form, random, drill);
    // A problem the sheet already holds is drawn again, from the same sequence, so that a seed
    // still gives the same sheets. Every setting a sheet takes has far more problems than a
    // sheet holds; the bound only keeps the loop finite.
    for (int again = 0; again < kMostRedraws && Holds(variant, form.ExpressionText); ++again)
      BuildProblem(form, random, drill);
    variant.problems.push_back({form.ExpressionText, form.CorrectAnswer});
  }
  return variant;
}

std::vector<Variant> DrawVariants(const SheetSettings& settings, uint32_t seed, int count) {
  SeededRandom random(seed);
  // The seconds come from a sequence of their own, so that the problems' sequence is exactly
  // the draws the drills make.
  std::mt19937 seconds(seed ^ 0x9e3779b9u);
  std::vector<Variant> variants;
  for (int i = 0; i < count; ++i)
    variants.push_back(DrawDrill(settings, static_cast<int>(seconds() % 60), random));
  return variants;
}

std::vector<std::string> PaperTerms(const std::string& programText) {
  std::vector<std::string> terms;
  std::string term;
  for (size_t i = 0; i < programText.size(); ++i) {
    const char c = programText[i];
    if (c == '=') break;
    // A sign text is the sign and one blank: "+ " or "- ".
    if ((c == '+' || c == '-') && i + 1 < programText.size() && programText[i + 1] == ' ') {
      if (!term.empty()) terms.push_back(term);
      term = c == '+' ? "+ " : "− ";
      ++i;
      continue;
    }
    if (c == '*') {
      term += " · ";
    } else if (c == '/') {
      term += " : ";
    } else {
      Append(term, c);
    }
  }
  if (!term.empty()) terms.push_back(term);
  // A first term that is subtracted reads "−55 · 32", its minus against the number.
  if (!terms.empty() && terms.front().starts_with("− ")) terms.front().erase(3, 1);
  return terms;
}

std::string PaperProblem(const std::string& programText) {
  std::string text;
  for (const std::string& term : PaperTerms(programText)) {
    if (!text.empty()) text += ' ';
    text += term;
  }
  return text;
}

std::string PaperNumber(const Decimal& value) {
  // Every digit of the exact value, a 0 before a leading point, as a pupil writes it.
  std::string paper;
  for (const char c : value.PlainText()) Append(paper, c);
  return paper;
}

std::string Counted(double count, const char* one, const char* few, const char* many) {
  const double whole = std::fabs(std::trunc(count));
  const int lastTwo = static_cast<int>(std::fmod(whole, 100));
  const int last = lastTwo % 10;
  const char* word = lastTwo >= 11 && lastTwo <= 14 ? many
                     : last == 1                    ? one
                     : last >= 2 && last <= 4       ? few
                                                    : many;
  return PlainNumberText(count) + " " + word;
}

std::string CutRule(double places) {
  if (places == 0) return "Частное пишите целым числом: дробную часть отбросьте, не округляя.";
  return "Частное пишите до " + Counted(places, "знака", "знаков", "знаков") +
         " после запятой: лишние знаки отбросьте, не округляя.";
}

std::string SettingsInWords(const SheetSettings& s) {
  const auto number = [](double v) { return PlainNumberText(v); };
  std::string words = "Знаков в числе: " + number(s.digits) +
                      "; слагаемых в примере: " + number(s.pairs) +
                      "; примеров: " + number(s.problems) +
                      "; вычитание: " + (s.minus == 1 ? "да" : "нет") + "; деление: ";
  if (s.division == 1) {
    words += "да, частное до " + Counted(s.places, "знака", "знаков", "знаков") +
             " после запятой, без округления";
  } else {
    words += "нет";
  }
  return words;
}

}  // namespace tq::sheet
