#pragma once
// Why an answer is wrong: one kind for each wrong answer, decided exactly from the problem's
// text (its operands as printed), the places quotients are cut to, the exact right value and
// the answer as typed. The kinds are tried in a fixed order and the first that fits is the
// answer's. How the kinds are shown and counted is the report's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/decimal.h"

namespace tq {

// In the order they are tried.
enum class MistakeKind : uint8_t {
  SignSlip,       // one term taken with the other sign, or the whole value's sign
  TermMissed,     // a term left out, or counted twice
  RoundedNotCut,  // a quotient rounded to the places where it is cut
  PlaceSlip,      // the value times a power of ten
  LeftToRight,    // the chain worked from left to right, products and quotients not first
  SwappedDigits,  // two neighbouring digits swapped
  Other,
};
inline constexpr MistakeKind kMistakeKinds[] = {
    MistakeKind::SignSlip,  MistakeKind::TermMissed,  MistakeKind::RoundedNotCut,
    MistakeKind::PlaceSlip, MistakeKind::LeftToRight, MistakeKind::SwappedDigits,
    MistakeKind::Other,
};

// The kind's name for the teacher, UTF-8 ("ошибка в знаке"...), and a short Latin id for
// files ("sign", "term", "rounded", "place", "order", "swap", "other").
const char* MistakeKindName(MistakeKind kind);
const char* MistakeKindId(MistakeKind kind);

// One term of a problem as its text shows it: a sign, two operands and a product or quotient.
struct ProblemTerm {
  bool minus = false;
  Decimal a, b;
  bool quotient = false;
};
// The terms of a problem text as the generator writes it ("12*34+ 56/7- 8*9="); none for a
// text it does not write.
std::optional<std::vector<ProblemTerm>> ReadProblemTerms(std::string_view text);

// The kind of a wrong answer to `problem` whose exact value is `right`, quotients cut to
// `places` (CutPlaces of the places setting). An answer that is right, or that holds no digit,
// or a problem text that does not read, is Other.
MistakeKind KindOfMistake(std::string_view problem, int64_t places, const Decimal& right,
                          const std::string& answer);

}  // namespace tq
