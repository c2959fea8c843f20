// Why an answer is wrong: each kind on problems whose values are worked out by hand, the order
// in which the kinds are tried where two would fit, and the problem texts read back into terms.

#include "drill/mistake_kinds.h"

#include <gtest/gtest.h>

#include "runtime/codes.h"

namespace tq {
namespace {

// 12*3 + 45/7 - 8*9 at two places: 36 + 6.42 - 72 = -29.58.
constexpr const char* kChain = "12*3+ 45/7- 8*9=";

// Left to right, kChain goes 36 + 45 = 81, 81/7 cut to 11.57, less 8 is 3.57, times 9 is 32.13.
// With the last sign turned it is 36 + 6.42 + 72 = 114.42, and with 45/7 rounded to 6.43 it is
// -29.57. In 2/3+ 1/6 the cut quotients make .6 + .1, the rounded ones .7 + .2. -59.28 swaps
// digits that aren't neighbours, so it is no swap.
TEST(MistakeKinds, EachKindAndTheOrderTheyAreTriedIn) {
  const struct {
    const char* name;
    const char* problem;
    // Where each quotient is cut; a negative number cuts before the point, so -1 turns 1236 into
    // 1230.
    int64_t places;
    const char* right;
    // The answer as typed: the comma counts as the point, and the last zero of 1.50 is needed to
    // see it as 1.05 with two digits swapped.
    const char* answer;
    MistakeKind kind;
  } cases[] = {
      {"the whole value's sign", kChain, 2, "-29.58", "29.58", MistakeKind::SignSlip},
      {"one term's sign", kChain, 2, "-29.58", "114.42", MistakeKind::SignSlip},
      {"the first term's sign", "- 9/7- 2/10=", 1, "-1.4", "1", MistakeKind::SignSlip},
      {"a quotient left out", kChain, 2, "-29.58", "-36", MistakeKind::TermMissed},
      {"a product counted twice", kChain, 2, "-29.58", "6,42", MistakeKind::TermMissed},
      {"the one term left out", "5*3=", 2, "15", "0", MistakeKind::TermMissed},
      {"a quotient rounded up", kChain, 2, "-29.58", "-29.57", MistakeKind::RoundedNotCut},
      {"every quotient rounded", "2/3+ 1/6=", 1, "0.7", "0.9", MistakeKind::RoundedNotCut},
      {"rounded to tens", "1236/1=", -1, "1230", "1240", MistakeKind::RoundedNotCut},
      {"the point one place on", kChain, 2, "-29.58", "-295.8", MistakeKind::PlaceSlip},
      {"the point two places back", kChain, 2, "-29.58", "-,2958", MistakeKind::PlaceSlip},
      {"left to right", kChain, 2, "-29.58", "32.13", MistakeKind::LeftToRight},
      {"left to right, a product after a sum", "2*3+ 4*5=", 0, "26", "50",
       MistakeKind::LeftToRight},
      {"digits swapped after the point", kChain, 2, "-29.58", "-29.85", MistakeKind::SwappedDigits},
      {"digits swapped before it", kChain, 2, "-29.58", "-92.58", MistakeKind::SwappedDigits},
      {"a zero swapped in as typed", "21/20=", 2, "1.05", "1.50", MistakeKind::SwappedDigits},
      {"a near miss", kChain, 2, "-29.58", "-30", MistakeKind::Other},
      {"two digits apart swapped", kChain, 2, "-29.58", "-59.28", MistakeKind::Other},
      {"no number", kChain, 2, "-29.58", "abc", MistakeKind::Other},
      {"a text that is no problem", "12*3", 2, "36", "63", MistakeKind::Other},
      // Where two kinds fit, the earlier one is taken.
      {"sign before left out: -15 for 5*3", "5*3=", 0, "15", "-15", MistakeKind::SignSlip},
      {"counted twice before place: 30 for 5*3", "5*3=", 0, "15", "30", MistakeKind::TermMissed},
      {"place before swap: 150 for 15", "5*3=", 0, "15", "150", MistakeKind::PlaceSlip},
      {"swap: 51 for 15", "5*3=", 0, "15", "51", MistakeKind::SwappedDigits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MistakeKindId(KindOfMistake(c.problem, c.places, Decimal::Read(c.right), c.answer)),
              std::string(MistakeKindId(c.kind)));
  }
}

// The plus inside 1E+15 belongs to the number and must not start a new term. Each text in the list
// below breaks one rule, such as a leading plus, a missing sign between terms, a term without * or
// /, no closing =, or a sign with no term after it.
TEST(MistakeKinds, TheProblemsTermsAreReadAsPrinted) {
  const auto terms = ReadProblemTerms("- 9/7+ 1E+15*2- 0.5*10=");
  ASSERT_TRUE(terms);
  ASSERT_EQ(terms->size(), 3u);
  EXPECT_TRUE((*terms)[0].minus);
  EXPECT_TRUE((*terms)[0].quotient);
  EXPECT_EQ((*terms)[0].a, Decimal(9));
  EXPECT_FALSE((*terms)[1].minus);
  EXPECT_EQ((*terms)[1].a, Decimal::Read("1000000000000000"));
  EXPECT_EQ((*terms)[2].a, Decimal::Read("0.5"));
  EXPECT_TRUE((*terms)[2].minus);
  for (const char* bad : {"", "=", "+ 1*2=", "1*2 3*4=", "1+2=", "1*2", "1*x=", "1*2+ ="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ReadProblemTerms(bad));
  }
  // Every kind has its own name and id.
  for (MistakeKind a : kMistakeKinds)
    for (MistakeKind b : kMistakeKinds)
      if (a != b) {
        // The std::string on one side makes this compare characters and not pointers.
        EXPECT_NE(std::string(MistakeKindId(a)), MistakeKindId(b));
        EXPECT_NE(std::string(MistakeKindName(a)), MistakeKindName(b));
      }
}

}  // namespace
}  // namespace tq
