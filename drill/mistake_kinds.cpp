#include "drill/mistake_kinds.h"

#include <algorithm>

#include "drill/drill_run.h"
#include "drill/problem_generator.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

// An operand's text: what stands before the operator or the next term, read whole.
std::optional<Decimal> Operand(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  if (text.find(' ') != std::string_view::npos || !ReadTypedNumber(text)) return std::nullopt;
  return Decimal::Read(text);
}

Decimal Signed(const ProblemTerm& term, const Decimal& value) {
  return term.minus ? Decimal() - value : value;
}

Decimal TermValue(const ProblemTerm& term, int64_t places) {
  return term.quotient ? Decimal::CutQuotient(term.a, term.b, places) : term.a * term.b;
}

// a / b rounded half up to `places`: floor(a / b * 10^p + 1/2) / 10^p, for operands not
// negative.
Decimal RoundedQuotient(const Decimal& a, const Decimal& b, int64_t places) {
  const Decimal half = Decimal::Read("1e" + std::to_string(-places));
  return Decimal::CutQuotient(a * Decimal(2) + b * half, b * Decimal(2), places);
}

// The significant digits of a value, its sign aside: "1748.15" and "174815" and "0.0174815"
// all give "174815".
std::string SignificantDigits(const Decimal& value) {
  std::string digits;
  for (char c : value.PlainText())
    if (c >= '0' && c <= '9') digits += c;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// Whether `x` is `y` with two neighbouring, different digits swapped.
bool SwappedNeighbours(const std::string& x, const std::string& y) {
  if (x.size() != y.size()) return false;
  size_t i = 0;
  while (i < x.size() && x[i] == y[i]) ++i;
  if (i + 1 >= x.size()) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return digit(x[i]) && digit(x[i + 1]) && x[i] == y[i + 1] && x[i + 1] == y[i] &&
         x.substr(i + 2) == y.substr(i + 2);
}

// The typed answer as a plain number text: blanks gone, commas as points, a leading "+" and a
// 0 before a leading point put as PlainText has them.
std::string TypedText(const std::string& answer) {
  std::string text;
  for (char c : answer) {
    if (c == ' ') continue;
    text += c == ',' ? '.' : c;
  }
  if (text.starts_with('+')) text.erase(0, 1);
  const size_t sign = text.starts_with('-') ? 1 : 0;
  if (text.size() > sign && text[sign] == '.') text.insert(sign, "0");
  return text;
}

// `value`'s text with zeros after its point up to the places of `typed`.
std::string PaddedTo(const Decimal& value, const std::string& typed) {
  std::string text = value.PlainText();
  const size_t typedPoint = typed.find('.');
  if (typedPoint == std::string::npos) return text;
  const size_t typedPlaces = typed.size() - typedPoint - 1;
  size_t point = text.find('.');
  if (point == std::string::npos) {
    text += '.';
    point = text.size() - 1;
  }
  const size_t places = text.size() - point - 1;
  if (places < typedPlaces) text.append(typedPlaces - places, '0');
  return text;
}

}  // namespace

const char* MistakeKindName(MistakeKind kind) {
  switch (kind) {
    case MistakeKind::SignSlip: return "ошибка в знаке";
    case MistakeKind::TermMissed: return "слагаемое пропущено или взято дважды";
    case MistakeKind::RoundedNotCut: return "округлено, а не отброшено";
    case MistakeKind::PlaceSlip: return "ошибка в разряде";
    case MistakeKind::LeftToRight: return "по порядку слева направо";
    case MistakeKind::SwappedDigits: return "переставлены соседние цифры";
    case MistakeKind::Other: break;
  }
  return "другое";
}

const char* MistakeKindId(MistakeKind kind) {
  switch (kind) {
    case MistakeKind::SignSlip: return "sign";
    case MistakeKind::TermMissed: return "term";
    case MistakeKind::RoundedNotCut: return "rounded";
    case MistakeKind::PlaceSlip: return "place";
    case MistakeKind::LeftToRight: return "order";
    case MistakeKind::SwappedDigits: return "swap";
    case MistakeKind::Other: break;
  }
  return "other";
}

std::optional<std::vector<ProblemTerm>> ReadProblemTerms(std::string_view text) {
  if (!text.ends_with(kEqualsText)) return std::nullopt;
  text.remove_suffix(1);
  std::vector<ProblemTerm> terms;
  while (!text.empty()) {
    ProblemTerm term;
    if (text.starts_with(kMinusText)) {
      term.minus = true;
      text.remove_prefix(2);
    } else if (text.starts_with(kPlusText)) {
      if (terms.empty()) return std::nullopt;  // the first term has no plus
      text.remove_prefix(2);
    } else if (!terms.empty()) {
      return std::nullopt;
    }
    const size_t op = text.find_first_of("*/");
    if (op == std::string_view::npos) return std::nullopt;
    term.quotient = text[op] == '/';
    // The next term begins at "+ " or "- "; an exponent's sign has no blank after it.
    size_t end = std::min(text.find(kPlusText, op), text.find(kMinusText, op));
    if (end == std::string_view::npos) end = text.size();
    const auto a = Operand(text.substr(0, op));
    const auto b = Operand(text.substr(op + 1, end - op - 1));
    if (!a || !b) return std::nullopt;
    term.a = *a;
    term.b = *b;
    terms.push_back(term);
    text.remove_prefix(end);
  }
  if (terms.empty()) return std::nullopt;
  return terms;
}

MistakeKind KindOfMistake(std::string_view problem, int64_t places, const Decimal& right,
                          const std::string& answer) {
  if (answer.find_first_of("0123456789") == std::string::npos) return MistakeKind::Other;
  const Decimal given = AnswerValue(answer);
  if (given == right) return MistakeKind::Other;
  const auto terms = ReadProblemTerms(problem);
  if (!terms) return MistakeKind::Other;
  std::vector<Decimal> signedTerms;
  for (const auto& term : *terms) signedTerms.push_back(Signed(term, TermValue(term, places)));
  const Decimal zero;

  // 1. One term with the other sign, or the whole value's.
  if (!(right == zero) && given == zero - right) return MistakeKind::SignSlip;
  for (const auto& t : signedTerms)
    if (!(t == zero) && given == right - t * Decimal(2)) return MistakeKind::SignSlip;
  // 2. A term left out, or counted twice.
  for (const auto& t : signedTerms)
    if (!(t == zero) && (given == right - t || given == right + t)) return MistakeKind::TermMissed;
  // 3. One quotient, or every quotient, rounded instead of cut.
  Decimal allRounded = right;
  for (size_t i = 0; i < terms->size(); ++i) {
    const ProblemTerm& term = (*terms)[i];
    if (!term.quotient) continue;
    const Decimal rounded = Signed(term, RoundedQuotient(term.a, term.b, places));
    if (rounded == signedTerms[i]) continue;
    const Decimal withRounded = right - signedTerms[i] + rounded;
    if (given == withRounded) return MistakeKind::RoundedNotCut;
    allRounded = allRounded - signedTerms[i] + rounded;
  }
  if (!(allRounded == right) && given == allRounded) return MistakeKind::RoundedNotCut;
  // 4. The right digits, the point in another place.
  if (!(right == zero) && !(given == zero) && given.IsNegative() == right.IsNegative() &&
      SignificantDigits(given) == SignificantDigits(right))
    return MistakeKind::PlaceSlip;
  // 5. From left to right: each operand taken into the running value in turn.
  Decimal chain;
  for (size_t i = 0; i < terms->size(); ++i) {
    const ProblemTerm& term = (*terms)[i];
    chain = term.minus ? chain - term.a : chain + term.a;
    chain = term.quotient ? Decimal::CutQuotient(chain, term.b, places) : chain * term.b;
  }
  if (!(chain == right) && given == chain) return MistakeKind::LeftToRight;
  // 6. Two neighbouring digits swapped, in the value as written or as the pupil wrote it.
  const std::string typed = TypedText(answer);
  if (SwappedNeighbours(given.PlainText(), right.PlainText()) ||
      SwappedNeighbours(typed, PaddedTo(right, typed)))
    return MistakeKind::SwappedDigits;
  return MistakeKind::Other;
}

}  // namespace tq
