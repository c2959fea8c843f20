#pragma once
// The start button's handler: one press runs one drill of problems, judged and timed, ending
// in a summary, and reaches the pupil's card through the card hooks while a pupil is signed in.
// The problems come from the problem generator; the card's own work is the card's.

#include <string>

#include "form/context.h"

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

// The number a typed answer stands for. Russian schools write a decimal comma, so every comma
// reads as the point before the number is read: "4,59" is 4.59 and ",5" is 0.5. The number
// ends where a number always ends, so "1,2,3" reads as "1.2.3", which is 1.2.
double AnswerValue(std::string answer);

// Whether a typed answer equals the problem's value as 32-bit floats. An answer whose number
// cannot be held as a 32-bit float is never right.
bool AnswerIsRight(const std::string& answer, float correctAnswer);

// The share of right answers as a whole percentage, floored; 0 when the count of problems
// reads as 0.
double PercentRight(int16_t correctCount, double problemCount);

// The summary's time: the elapsed seconds cut to tenths in single precision, as a number text.
std::string SummarySeconds(float elapsedSeconds);

// The three-line summary, its lines joined by a lone carriage return.
std::string SummaryText(const std::string& problemCountText, float elapsedSeconds,
                        int16_t correctCount, double percent);

}  // namespace tq
