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

// How a number goes with its noun: the forms after 1, after 2 to 4 and after the rest
// (and after a decimal), and whether the number itself is feminine ("одна секунда").
struct Noun {
  std::string_view one, few, many, fraction;
  bool feminine;
};

enum class Case { Nominative, Accusative };

// The digits' last two as a number, for the choice of a form.
int LastTwo(std::string_view digits) {
  int n = 0;
  for (const char c : digits.substr(digits.size() > 2 ? digits.size() - 2 : 0))
    n = n * 10 + (c - '0');
  return n;
}

// "один", "два" or their feminine forms, in the nominative or accusative, at the words' end.
void AppendWholeAs(std::string& out, std::string_view digits, bool feminine, Case grammatical) {
  std::string words;
  AppendWhole(words, digits);
  if (feminine) {
    const std::string_view one = grammatical == Case::Accusative ? "одну" : "одна";
    for (const auto& [from, to] :
         {std::pair<std::string_view, std::string_view>{"один", one}, {"два", "две"}}) {
      const std::string_view tail = std::string_view(words).substr(
          words.size() >= from.size() ? words.size() - from.size() : 0);
      const size_t at = words.size() - from.size();
      if (tail == from && (at == 0 || words[at - 1] == ' ')) {
        words.replace(at, from.size(), to);
        break;
      }
    }
  }
  Append(out, words);
}

std::string_view FormAfter(int lastTwo, std::string_view one, std::string_view few,
                           std::string_view many) {
  if (lastTwo % 100 >= 11 && lastTwo % 100 <= 19) return many;
  if (lastTwo % 10 == 1) return one;
  if (lastTwo % 10 >= 2 && lastTwo % 10 <= 4) return few;
  return many;
}

// A number as the program writes it (" 17.2", "-3", " .5") with its noun, in words: a decimal
// as "целых" and "десятых", "сотых"...; false when the text is no number of that kind.
bool AppendCounted(std::string& out, std::string_view text, const Noun& noun, Case grammatical) {
  static constexpr std::string_view kParts[][2] = {
      {"десятая", "десятых"},         {"сотая", "сотых"},
      {"тысячная", "тысячных"},       {"десятитысячная", "десятитысячных"},
      {"стотысячная", "стотысячных"}, {"миллионная", "миллионных"}};
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  const bool negative = TakeText(text, at, "-");
  std::string_view whole = TakeDigits(text, at);
  std::string_view fraction;
  if (TakeText(text, at, ".")) fraction = TakeDigits(text, at);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  while (at < text.size() && text[at] == ' ') ++at;
  if ((whole.empty() && fraction.empty()) || at != text.size() ||
      fraction.size() > std::size(kParts))
    return false;
  if (whole.empty()) whole = "0";
  std::string words;
  if (negative) Append(words, "минус");
  const bool accusative = grammatical == Case::Accusative;
  if (fraction.empty()) {
    AppendWholeAs(words, whole, noun.feminine, grammatical);
    Append(words, FormAfter(LastTwo(whole), noun.one, noun.few, noun.many));
  } else {
    // "целая" and the parts are feminine, whatever the noun.
    AppendWholeAs(words, whole, true, grammatical);
    Append(words, FormAfter(LastTwo(whole), accusative ? "целую" : "целая", "целых", "целых"));
    AppendWholeAs(words, fraction, true, grammatical);
    const auto& part = kParts[fraction.size() - 1];
    const bool single = FormAfter(LastTwo(fraction), "1", "", "") == "1";
    Append(words, single ? (accusative ? std::string(part[0].substr(0, part[0].size() - 4)) + "ую"
                                       : std::string(part[0]))
                         : std::string(part[1]));
    Append(words, noun.fraction);
  }
  Append(out, words);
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

std::string SummaryInWords(const std::string& problems, const std::string& seconds,
                           const std::string& right, const std::string& percent) {
  static constexpr Noun kProblems{"пример", "примера", "примеров", "примера", false};
  static constexpr Noun kSeconds{"секунду", "секунды", "секунд", "секунды", true};
  static constexpr Noun kPercent{"процент", "процента", "процентов", "процента", false};
  static constexpr Noun kBare{"", "", "", "", false};
  std::string out = "Вы решили";
  // The count as the pupil typed it; said as it stands when it is no number.
  if (!AppendCounted(out, problems, kProblems, Case::Accusative)) {
    Append(out, Utf8FromCp1251(problems));
    Append(out, "примеров");
  }
  Append(out, "за");
  if (!AppendCounted(out, seconds, kSeconds, Case::Accusative)) Append(out, "секунд");
  out += ". Правильно решено";
  if (!AppendCounted(out, right, kBare, Case::Nominative)) Append(out, "ноль");
  out += ",";
  if (!AppendCounted(out, percent, kPercent, Case::Nominative)) Append(out, "ноль процентов");
  return Cp1251(out);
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
