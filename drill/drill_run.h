#pragma once
// The start button's handler: one press runs one drill of problems, judged and timed, ending
// in a summary, and reaches the pupil's card through the card hooks while a pupil is signed in.
// The problems come from the problem generator; the card's own work is the card's.

#include <cstddef>
#include <string>

#include "form/context.h"
#include "runtime/decimal.h"

namespace tq {

// The longest problems a drill accepts: (2 d + 3) p, about the length of a problem's text.
inline constexpr double kMaxProblemSize = 120;
// Whether problems of `digits` digits in `pairs` terms are longer than a drill takes, in
// double arithmetic: the guard the start button applies, and the worksheets with it.
inline bool ProblemsTooLong(double digits, double pairs) {
  return (digits * 2 + 3) * pairs > kMaxProblemSize;
}
// The prompt opens this far below the window's top edge, over the window's lower part.
inline constexpr float kPromptOffsetTwips = 3450;

void Command2_Click(Context& context);

// The number a typed answer stands for, exactly. Russian schools write a decimal comma, so
// every comma reads as the point before the number is read: "4,59" is 4.59 and ",5" is 0.5. The
// number is read where and as far as ParseNumber reads one, so "1,2,3" reads as "1.2.3", which
// is 1.2, "15 apples" as 15 and a text without a leading number as 0.
Decimal AnswerValue(std::string answer);

// The longest answer that can be right. Every value the program makes is written in fewer
// characters; a longer text is no number a pupil means.
inline constexpr size_t kLongestAnswer = 1000;

// Whether a typed answer equals the problem's value exactly: "4.60" and "4,6" are right for
// 4.6, "4.59" is not. An answer longer than kLongestAnswer is never right.
bool AnswerIsRight(const std::string& answer, const Decimal& correctAnswer);

// The verdict on a wrong answer: the exact value in the program's number form, then the answer
// as typed (" 4.6, а не 4.59").
std::string WrongAnswerText(const Decimal& correctAnswer, const std::string& answer);

// The share of right answers as a whole percentage, floored; 0 when the count of problems
// reads as 0.
double PercentRight(int16_t correctCount, double problemCount);

// The summary's time: the elapsed seconds cut to tenths in single precision, as a number text.
std::string SummarySeconds(float elapsedSeconds);

// The three-line summary, its lines joined by a lone carriage return.
std::string SummaryText(const std::string& problemCountText, float elapsedSeconds,
                        int16_t correctCount, double percent);

}  // namespace tq
