#pragma once
// What a worksheet holds, apart from how it is drawn on paper: the six practice settings it
// was made for, its problems drawn by the program's own generator as drills of one run, and
// the texts a sheet prints (problems and numbers with the signs Russian schools write, the
// settings in words). The PDF and the command line are left to others.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/decimal.h"
#include "runtime/services.h"

namespace tq::sheet {

// The six practice settings as numbers, as the window's fields and boxes give them.
struct SheetSettings {
  double digits = 0;
  double pairs = 0;
  double problems = 0;
  double places = 0;
  int16_t minus = 0;     // box value: 0 clear, 1 ticked, 2 greyed (counts as clear)
  int16_t division = 0;  // the same

  // The values of a fresh window: what the program uses without a settings file.
  static SheetSettings Defaults();
};

// One problem as the program gives it: its text ("5*3+ 7*8+ 2*1=") and the exact value the
// drill judges an answer against.
struct Problem {
  std::string text;  // Windows-1251 (in fact ASCII: digits, signs, point)
  Decimal value;
};

// One variant: the clock's seconds its drill started at (they fix the spin count) and its
// problems; its own settings where they are not the document's (a pupil's own mistakes).
struct Variant {
  int seconds = 0;
  std::vector<Problem> problems;
  std::optional<SheetSettings> settings;
};

// One drill of the program, from the window set to `settings` with the clock at `seconds`
// past the minute: the drill-wide values fixed once, then every problem built in turn from
// `random`, which goes on where the previous drill left it. A problem the drill already holds
// is built again, so that no problem stands twice on a sheet.
Variant DrawDrill(const SheetSettings& settings, int seconds, RandomSource& random);

// `count` variants from one seed: drills one after another from one seeded sequence, each
// started at seconds drawn from the seed apart from the problems' sequence.
std::vector<Variant> DrawVariants(const SheetSettings& settings, uint32_t seed, int count);

// A problem as written on paper, in pieces that a line may be broken between: the first term,
// then each further term with its sign ("7 · 9", "− 4 · 5", "+ 83 : 7"). "·" times, ":"
// division, "−" minus, the decimal comma. UTF-8.
std::vector<std::string> PaperTerms(const std::string& programText);
std::string PaperProblem(const std::string& programText);  // the pieces joined by blanks
// A value on paper: every digit of it, "−" for a minus, the decimal comma, a 0 before a leading
// comma ("11,6", "−1748,15", "0,5"). The drill judges a pupil who writes it right. UTF-8.
std::string PaperNumber(const Decimal& value);

// A count with its noun in the form Russian gives it: `one` after 1, 21, 101..., `few` after
// 2 to 4, 22 to 24..., `many` after 0, 5 to 20, 25... (whole counts). For "1 пример",
// "2 примера", "5 примеров": Counted(n, "пример", "примера", "примеров"); after "до", the
// genitive: Counted(n, "знака", "знаков", "знаков"). UTF-8.
std::string Counted(double count, const char* one, const char* few, const char* many);

// What a pupil is told of a quotient, beside the problems: cut to `places`, never rounded.
std::string CutRule(double places);

// The settings in words, for a sheet's footer. UTF-8.
std::string SettingsInWords(const SheetSettings& settings);

}  // namespace tq::sheet
