#pragma once
// What a screen reader says for the drill's texts: a problem, a number and a verdict in Russian
// words, since a reader speaks "- 6*4+ 4*1=" as a string of symbols and a voice may drop the
// minus signs. The window shows the symbols as they are; the hosts hang these words on the
// controls and dialogs as their descriptions. Texts in and out are Windows-1251.

#include <string>

#include "runtime/decimal.h"

namespace tq {

// A number as the program writes it (" 4.59", "-3", " .5", " 1E+15", " Inf"), in words: "минус"
// for its sign, a decimal read with "запятая" ("четыре запятая пятьдесят девять"), an exponent
// as "умножить на десять в степени". Empty when the text is no number.
std::string NumberInWords(const std::string& number);

// The drill's summary in words, from the number texts it shows (the problem count as typed, the
// seconds cut to tenths, the right answers, the percentage), each followed by its noun in the
// Russian form the number asks for, a decimal read as a fraction ("за семнадцать целых две
// десятых секунды"): "Вы решили три примера за ... секунды. Правильно решено два, шестьдесят
// шесть процентов". A count that is no number is said as typed.
std::string SummaryInWords(const std::string& problems, const std::string& seconds,
                           const std::string& right, const std::string& percent);

// A problem as the generator writes it ("- 6*4+ 4*1="), in words: "минус шесть умножить на
// четыре плюс четыре умножить на один равно"; a quotient reads "разделить на". Empty when the
// text is not a problem, as when the pupil has typed over the display.
std::string ProblemInWords(const std::string& problem);

// The verdict on an answer: "Верно", or "Неверно, правильный ответ " and the exact value in
// words, every digit of it.
std::string VerdictInWords(bool right, const Decimal& correctAnswer);

}  // namespace tq
