#include "drill/spoken_words.h"

#include <iterator>
#include <utility>
#include <string_view>

#include "drill/problem_generator.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

// The words are put together in UTF-8, as the source spells them, and turned into
// Windows-1251 once at the end.
constexpr std::string_view kDigits[] = {"ноль", "один",  "два",  "три",    "четыре",
                                        "пять", "шесть", "семь", "восемь", "девять"};
constexpr std::string_view kOnesFeminine[] = {"", "одна", "две"};
constexpr std::string_view kTeens[] = {"десять",       "одиннадцать", "двенадцать",  "тринадцать",
                                       "четырнадцать", "пятнадцать",  "шестнадцать", "семнадцать",
                                       "восемнадцать", "девятнадцать"};
constexpr std::string_view kTens[] = {
    "",          "",           "двадцать",  "тридцать",    "сорок",
    "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr std::string_view kHundreds[] = {"",          "сто",      "двести",   "триста",
                                          "четыреста", "пятьсот",  "шестьсот", "семьсот",
                                          "восемьсот", "девятьсот"};

// A power of a thousand with its three forms: after 1 (and 21, 31...), after 2 to 4, else.
struct Scale {
  std::string_view one, few, many;
  bool feminine;  // "одна тысяча", "две тысячи"
};
constexpr Scale kScales[] = {
    {"", "", "", false},
    {"тысяча", "тысячи", "тысяч", true},
    {"миллион", "миллиона", "миллионов", false},
    {"миллиард", "миллиарда", "миллиардов", false},
    {"триллион", "триллиона", "триллионов", false},
};

void Append(std::string& out, std::string_view word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 1 to 999.
void AppendGroup(std::string& out, int n, bool feminine) {
  Append(out, kHundreds[n / 100]);
  const int rest = n % 100;
  if (rest >= 10 && rest < 20) {
    Append(out, kTeens[rest - 10]);
    return;
  }
  Append(out, kTens[rest / 10]);
  const int ones = rest % 10;
  if (ones == 0) return;
  Append(out, feminine && ones <= 2 ? kOnesFeminine[ones] : kDigits[ones]);
}

std::string_view FormFor(const Scale& scale, int n) {
  if (n % 100 >= 11 && n % 100 <= 19) return scale.many;
  switch (n % 10) {
    case 1: return scale.one;
    case 2:
    case 3:
    case 4: return scale.few;
    default: return scale.many;
  }
}

// A whole number from its decimal digits: "0042" is "сорок два". Beyond the trillions (no
// problem or answer the program writes out gets there) the digits are read one by one.
void AppendWhole(std::string& out, std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits == "0") {
    Append(out, kDigits[0]);
    return;
  }
  if (digits.size() > 3 * std::size(kScales)) {
    for (const char c : digits) Append(out, kDigits[c - '0']);
    return;
  }
  size_t groupLength = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (size_t scale = (digits.size() - 1) / 3 + 1; scale-- > 0; groupLength = 3) {
    int n = 0;
    for (const char c : digits.substr(0, groupLength)) n = n * 10 + (c - '0');
    digits.remove_prefix(groupLength);
    if (n == 0) continue;
    AppendGroup(out, n, kScales[scale].feminine);
    Append(out, FormFor(kScales[scale], n));
  }
}

std::string_view TakeDigits(std::string_view text, size_t& at) {
  const size_t from = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return text.substr(from, at - from);
}

// Reads the unsigned number at `at` as the program writes one (digits, a point, an exponent)
// and appends its words; false, with `at` unchanged, when no number stands there.
bool AppendNumber(std::string& out, std::string_view text, size_t& at) {
  size_t i = at;
  const std::string_view whole = TakeDigits(text, i);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = TakeDigits(text, i);
  }
  if (whole.empty() && fraction.empty()) return false;
  AppendWhole(out, whole.empty() ? "0" : whole);
  if (!fraction.empty()) {
    // "запятая", as the decimal comma is read; the zeros that open the fraction each said.
    Append(out, "запятая");
    while (fraction.size() > 1 && fraction.front() == '0') {
      Append(out, kDigits[0]);
      fraction.remove_prefix(1);
    }
    AppendWhole(out, fraction);
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    size_t e = i + 1;
    const bool negative = e < text.size() && text[e] == '-';
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    const std::string_view exponent = TakeDigits(text, e);
    if (!exponent.empty()) {
      Append(out, "умножить на десять в степени");
      if (negative) Append(out, "минус");
      AppendWhole(out, exponent);
      i = e;
    }
  }
  at = i;
  return true;
}

bool TakeText(std::string_view text, size_t& at, std::string_view word) {
  if (text.substr(at, word.size()) != word) return false;
  at += word.size();
  return true;
}

}  // namespace

std::string NumberInWords(const std::string& number) {
  const std::string_view text = number;
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  std::string out;
  if (TakeText(text, at, "-")) Append(out, "минус");
  if (TakeText(text, at, "Inf")) {
    Append(out, "бесконечность");
  } else if (TakeText(text, at, "NaN")) {
    Append(out, "не число");
  } else if (!AppendNumber(out, text, at)) {
    return {};
  }
  while (at < text.size() && text[at] == ' ') ++at;
  return at == text.size() ? Cp1251(out) : std::string();
}

std::string ProblemInWords(const std::string& problem) {
  // The signs as the generator writes them, and their words.
  static constexpr std::pair<std::string_view, std::string_view> kSigns[] = {
      {kMinusText, "минус"},         {kPlusText, "плюс"},    {kTimesText, "умножить на"},
      {kDivideText, "разделить на"}, {kEqualsText, "равно"},
  };
  const std::string_view text = problem;
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    if (AppendNumber(out, text, at)) continue;
    bool signRead = false;
    for (const auto& [sign, words] : kSigns) {
      if (!TakeText(text, at, sign)) continue;
      Append(out, words);
      signRead = true;
      break;
    }
    if (!signRead) return {};
  }
  return Cp1251(out);
}

std::string VerdictInWords(bool right, const Decimal& correctAnswer) {
  if (right) return Cp1251("Верно");
  return Cp1251("Неверно, правильный ответ ") + NumberInWords(correctAnswer.SignedText());
}

}  // namespace tq
