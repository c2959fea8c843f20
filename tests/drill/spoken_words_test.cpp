/*
 * Checks the Russian wording of numbers, problems, verdicts and the closing summary against full
 * sentences. The functions return Windows-1251 text, while the literals here are UTF-8, so most
 * results pass through Utf8FromCp1251 before they are compared. Numbers and problems run as
 * parameterised suites over tables of one shared row type; verdicts and summaries loop over local
 * tables, because their inputs have other shapes.
 */
#include "drill/spoken_words.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/codes.h"
#include "tests/drill/problem_draws.h"

namespace tq {
namespace {

using test::W;

// Shared by the number and the problem tables. The name must be letters, digits or underscores, as
// it becomes part of a GoogleTest name.
struct WordsCase {
  const char* name;
  const char* text;
  const char* words;  // "" when the text is not read
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

// The texts keep a first position for the sign, blank when the number is not negative. The
// thousands take feminine numerals and the ones masculine, so 1001 has both "одна" and "один". A
// fraction is read as a whole number after its opening zeros: .15 is "пятнадцать", .005 is "ноль
// ноль пять". Text that is not wholly a number gives an empty result, even when it starts with
// one.
const WordsCase kNumbers[] = {
    {"Zero", " 0", "ноль"},
    {"Teens", " 11", "одиннадцать"},
    {"TensAndOnes", " 42", "сорок два"},
    {"Hundreds", " 305", "триста пять"},
    {"OneThousandIsFeminine", " 1001", "одна тысяча один"},
    {"TwoThousandsAreFeminine", " 2002", "две тысячи два"},
    {"FourThousandsTakeTheFewForm", " 4000", "четыре тысячи"},
    {"FiveThousands", " 5000", "пять тысяч"},
    {"ElevenThousandsTakeTheManyForm", " 11000", "одиннадцать тысяч"},
    {"TwentyOneThousand", " 21000", "двадцать одна тысяча"},
    {"LargestProductOfFourDigits", " 99980001",
     "девяносто девять миллионов девятьсот восемьдесят тысяч один"},
    {"Millions", " 3000000", "три миллиона"},
    {"Trillions", " 999999999999999",
     "девятьсот девяносто девять триллионов девятьсот девяносто девять миллиардов девятьсот "
     "девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять"},
    {"Negative", "-1748.15", "минус одна тысяча семьсот сорок восемь запятая пятнадцать"},
    {"DecimalReadWithAComma", " 4.59", "четыре запятая пятьдесят девять"},
    {"NoZeroBeforeThePoint", " .5", "ноль запятая пять"},
    {"ZerosOpeningTheFraction", " 2.005", "два запятая ноль ноль пять"},
    {"Exponent", " 9.998E+07",
     "девять запятая девятьсот девяносто восемь умножить на десять в степени семь"},
    {"NegativeExponent", " 1E-05", "один умножить на десять в степени минус пять"},
    {"Infinite", "-Inf", "минус бесконечность"},
    {"NotANumber", " NaN", "не число"},
    {"NoNumber", "abc", ""},
    {"TrailingText", " 15 apples", ""},
};

// An empty fixture of its own for each table: GoogleTest ties a table to a suite by the fixture's
// name, so numbers and problems cannot share one.
class NumberWords : public testing::TestWithParam<WordsCase> {};

TEST_P(NumberWords, SaysTheNumberInRussian) {
  EXPECT_EQ(Utf8FromCp1251(NumberInWords(GetParam().text)), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Spoken, NumberWords, testing::ValuesIn(kNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

// A sign before the first term is spoken only when it is a minus; between terms both are. The plus
// inside "5.5E+19" belongs to the exponent and must not be taken for the start of a new term. A
// lone "=" is still a problem and reads "равно", whereas an empty or foreign text gives nothing.
const WordsCase kProblems[] = {
    {"MinusFirstAndPlus",
     "- 6*4+ 4*1=", "минус шесть умножить на четыре плюс четыре умножить на один равно"},
    {"Quotient", "10*10+ 79/9=",
     "десять умножить на десять плюс семьдесят девять разделить на "
     "девять равно"},
    {"ExponentOperands", "5.5E+19*5.5E+19=",
     "пять запятая пять умножить на десять в степени девятнадцать умножить на пять запятая пять "
     "умножить на десять в степени девятнадцать равно"},
    {"NoTerm", "=", "равно"},
    {"Empty", "", ""},
    {"TypedOverByThePupil", "hello", ""},
};

class ProblemWords : public testing::TestWithParam<WordsCase> {};

TEST_P(ProblemWords, SaysTheProblemInRussian) {
  EXPECT_EQ(Utf8FromCp1251(ProblemInWords(GetParam().text)), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Spoken, ProblemWords, testing::ValuesIn(kProblems),
                         [](const auto& info) { return std::string(info.param.name); });

// A right answer gets the one word without its value; a wrong one is followed by the exact value.
// 3.025e39 has 40 digits, 3025 and 36 zeros, so its expected text is 40 words, where NumberInWords
// would speak an exponent it was given.
TEST(Spoken, VerdictNamesTheExactValue) {
  EXPECT_EQ(VerdictInWords(true, Decimal(15)), W("Верно"));
  const struct {
    const char* value;
    const char* words;
  } cases[] = {
      {"-1748.15", "минус одна тысяча семьсот сорок восемь запятая пятнадцать"},
      {"-1.4", "минус один запятая четыре"},
      {"0.761", "ноль запятая семьсот шестьдесят один"},
      {"99980001", "девяносто девять миллионов девятьсот восемьдесят тысяч один"},
      // Beyond the trillions the digits are said one by one, never an exponent.
      {"3.025e39",
       "три ноль два пять ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль "
       "ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль "
       "ноль ноль ноль ноль ноль ноль ноль ноль ноль ноль"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8FromCp1251(VerdictInWords(false, Decimal::Read(c.value))),
              std::string("Неверно, правильный ответ ") + c.words)
        << c.value;
}

// The problem count is the text as typed, without a sign position; the other three start with a
// blank or a minus.
struct SummaryCase {
  const char* name;
  const char *problems, *seconds, *right, *percent;
  const char* words;
};

// The noun follows the last words of its number: 1 and 21 take "пример", 3 "примера", 10 and 11
// "примеров". Time stands in the accusative, hence "одну секунду", and any tenths turn the noun
// into "секунды" whatever the whole part is. A drill that runs past midnight gives a negative
// time: 17.2 - 86400 = -86382.8. A count that does not read as a number is repeated as typed, with
// "примеров".
TEST(Spoken, SummaryGivesEachNumberItsNounsForm) {
  const SummaryCase cases[] = {
      {"decimal time", "3", " 17.2", " 2", " 66",
       "Вы решили три примера за семнадцать целых две десятых секунды. Правильно решено два, "
       "шестьдесят шесть процентов"},
      {"one of each", "1", " 1", " 1", " 1",
       "Вы решили один пример за одну секунду. Правильно решено один, один процент"},
      {"many", "10", " 83.4", " 8", " 80",
       "Вы решили десять примеров за восемьдесят три целых четыре десятых секунды. Правильно "
       "решено восемь, восемьдесят процентов"},
      {"teens take the many form", "11", " 12", " 11", " 12",
       "Вы решили одиннадцать примеров за двенадцать секунд. Правильно решено одиннадцать, "
       "двенадцать процентов"},
      {"twenty-one, a tenth", "21", " 21.1", " 0", " 0",
       "Вы решили двадцать один пример за двадцать одну целую одну десятую секунды. Правильно "
       "решено ноль, ноль процентов"},
      {"no whole seconds", "2", " .5", " 2", " 100",
       "Вы решили два примера за ноль целых пять десятых секунды. Правильно решено два, сто "
       "процентов"},
      {"fractional count", "2.5", " 4", " 2", " 80",
       "Вы решили две целых пять десятых примера за четыре секунды. Правильно решено два, "
       "восемьдесят процентов"},
      {"past midnight", "-3", "-86382.8", " 0", " 0",
       "Вы решили минус три примера за минус восемьдесят шесть тысяч триста восемьдесят две "
       "целых восемь десятых секунды. Правильно решено ноль, ноль процентов"},
      {"count that is no number", "abc", " 0", " 0", " 0",
       "Вы решили abc примеров за ноль секунд. Правильно решено ноль, ноль процентов"},
  };
  for (const SummaryCase& c : cases) {
    const std::string words =
        Utf8FromCp1251(SummaryInWords(c.problems, c.seconds, c.right, c.percent));
    EXPECT_EQ(words, c.words) << c.name;
    // Digits, brackets and the percent sign must all have become words. Searching byte by byte is
    // sound in UTF-8, as every byte of a Cyrillic letter is 0x80 or above and cannot match an
    // ASCII character.
    EXPECT_EQ(words.find_first_of("0123456789()%"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace tq
