// Reading a card back: the card's lines, which are rows, and what each row's cells say, on the
// card text the program writes (card_format.h) and on text it never writes.

#include "card/card_rows.h"

#include <gtest/gtest.h>

#include "card/card_format.h"
#include "runtime/calendar.h"
#include "runtime/codes.h"

namespace tq::test {
namespace {

// Gives the bytes of a whole card for the pupil Owl. The line end follows the last line too, so a
// test that trims bytes has to count it. With `closed` false the card stops after its rows, as one
// does that was cut off in a drill.
std::string Card(const std::vector<std::string>& rows, bool closed = true,
                 const std::string& end = "\r\n") {
  std::vector<std::string> lines = CardHeading("Owl");
  lines.insert(lines.end(), rows.begin(), rows.end());
  if (closed)
    for (auto& l : CardClosingLines()) lines.push_back(l);
  std::string bytes;
  for (const auto& l : lines) bytes += l + end;
  return bytes;
}

// Cells 2 and 7 both hold the count of problems and must agree, so a test that changes one of them
// alone gets a fault.
const std::vector<std::string> kCells = {"09-01-2008", "10", "4",   "2",   "1",        " 2",
                                         "10",         " 7", " 70", " 95", "Usual day"};

// `cell` counts from 1, as `faultCell` does, and must lie in 1 to 11 because the index is not
// checked. The text goes in unescaped, which lets a case put markup into a cell.
std::string RowWith(size_t cell, const std::string& text) {
  std::vector<std::string> cells = kCells;
  cells[cell - 1] = text;
  return ResultRow(cells);
}

TEST(CardRows, TheWorkedExampleRowReadsCellByCell) {
  const DrillRow row = ReadDrillRow(ResultRow(kCells));
  EXPECT_EQ(row.fault, RowFault::None);
  EXPECT_TRUE(row.dated);
  EXPECT_EQ(row.day, DaysFromCivil(2008, 1, 9));
  EXPECT_EQ(row.problems, 10);
  EXPECT_EQ(row.pairs, 4);
  EXPECT_EQ(row.digits, 2);
  EXPECT_EQ(row.minus, 1);
  // An assertion that stops the test, since the next line reads the optional and may not do so
  // when it is empty.
  ASSERT_TRUE(row.places.has_value());
  EXPECT_EQ(*row.places, 2);
  EXPECT_EQ(row.correct, 7);
  EXPECT_EQ(row.percent, 70);
  EXPECT_EQ(row.seconds, 95);
  EXPECT_EQ(row.comment, "Usual day");
}

struct RowCase {
  // Becomes part of the gtest name, so it must be unique in the list and hold only letters, digits
  // and underscores.
  const char* name;
  std::string line;
  RowFault fault;
  // Counts from 1, with 0 when no single cell is to blame. For `CellCount` it is the number of
  // cells found: 10 for a row without its comment, 12 for a comment that holds a cell break.
  int faultCell;
};

class RowFaults : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowFaults, AreNamedWithTheirCell) {
  const DrillRow row = ReadDrillRow(GetParam().line);
  EXPECT_EQ(row.fault, GetParam().fault);
  EXPECT_EQ(row.faultCell, GetParam().faultCell);
}

// When the two counts differ, the fault is put on cell 7, whichever was changed: 2.5 in cell 2
// against 10 in cell 7 is named at 7. The first 40 characters of the row end just inside the break
// after cell 3, so it begins as a row but has no end. A minus cell of 2 (greyed) is accepted and 3
// is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowFaults,
    ::testing::Values(RowCase{"whole", ResultRow(kCells), RowFault::None, 0},
                      RowCase{"division_clear", RowWith(6, "-"), RowFault::None, 0},
                      RowCase{"greyed_minus", RowWith(5, "2"), RowFault::None, 0},
                      RowCase{"past_midnight", RowWith(10, "-86380"), RowFault::None, 0},
                      RowCase{"count_cells_differ", RowWith(2, "2.5"), RowFault::NotANumber, 7},
                      RowCase{"not_a_row", "</tr><tr>&nbsp</tr>", RowFault::NotARow, 0},
                      RowCase{"empty_line", "", RowFault::NotARow, 0},
                      RowCase{"cut_short", ResultRow(kCells).substr(0, 40), RowFault::CutShort, 0},
                      RowCase{"ten_cells", ResultRow({kCells.begin(), kCells.end() - 1}),
                              RowFault::CellCount, 10},
                      RowCase{"markup_in_an_old_comment", RowWith(11, "a</td><td>b"),
                              RowFault::CellCount, 12},
                      RowCase{"date_words", RowWith(1, "Monday"), RowFault::Date, 1},
                      RowCase{"date_31_february", RowWith(1, "31-02-2008"), RowFault::Date, 1},
                      RowCase{"date_month_13", RowWith(1, "01-13-2008"), RowFault::Date, 1},
                      RowCase{"problems_text", RowWith(2, "ten"), RowFault::NotANumber, 2},
                      RowCase{"pairs_empty", RowWith(3, ""), RowFault::NotANumber, 3},
                      RowCase{"digits_trailing", RowWith(4, "2x"), RowFault::NotANumber, 4},
                      RowCase{"minus_three", RowWith(5, "3"), RowFault::NotANumber, 5},
                      RowCase{"places_text", RowWith(6, "two"), RowFault::NotANumber, 6},
                      RowCase{"from_differs", RowWith(7, "11"), RowFault::NotANumber, 7},
                      RowCase{"right_nan", RowWith(8, " NaN"), RowFault::NotANumber, 8},
                      RowCase{"percent_nan", RowWith(9, " NaN"), RowFault::NotANumber, 9},
                      RowCase{"time_inf", RowWith(10, " Inf"), RowFault::NotANumber, 10},
                      RowCase{"pairs_negative", RowWith(3, "-2"), RowFault::OutOfRange, 3},
                      RowCase{"digits_negative", RowWith(4, "-1"), RowFault::OutOfRange, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardRows, ANegativeCountOfProblemsIsNoDrill) {
  std::vector<std::string> cells = kCells;
  // Both count cells change together, so the fault can come only from the sign and not from the
  // two disagreeing.
  cells[1] = cells[6] = "-3";
  const DrillRow row = ReadDrillRow(ResultRow(cells));
  EXPECT_EQ(row.fault, RowFault::OutOfRange);
  EXPECT_EQ(row.faultCell, 2);
  cells[1] = cells[6] = "0";
  EXPECT_EQ(ReadDrillRow(ResultRow(cells)).fault, RowFault::None) << "no problems: a drill";
}

TEST(CardRows, AFractionalCountReadsWhenBothCellsHoldIt) {
  std::vector<std::string> cells = kCells;
  // The same 2.5 is a fault when only cell 2 holds it (`count_cells_differ`); a fraction alone is
  // none.
  cells[1] = cells[6] = "2.5";
  const DrillRow row = ReadDrillRow(ResultRow(cells));
  EXPECT_EQ(row.fault, RowFault::None);
  EXPECT_EQ(row.problems, 2.5);
}

TEST(CardRows, ARowWithAFaultStillGivesItsDateForItsPlace) {
  // The fault is in cell 9, well after the date, so the date must be kept although the row as a
  // whole is refused.
  const DrillRow row = ReadDrillRow(RowWith(9, "lots"));
  EXPECT_EQ(row.fault, RowFault::NotANumber);
  EXPECT_TRUE(row.dated);
  EXPECT_EQ(row.day, DaysFromCivil(2008, 1, 9));
}

TEST(CardRows, CommentsComeBackAsTyped) {
  const struct {
    std::string typed;
  } cases[] = {{"Usual day"}, {""}, {" "}, {"<b>&amp;</b>"}, {Cp1251("Хорошо, <i>да</i> & нет")}};
  for (const auto& c : cases) {
    // An empty comment is written as a bare `&nbsp`, which `CellText` does not produce. A typed
    // `&nbsp` becomes `&amp;nbsp`, so the two stay apart when read back.
    const std::string cell = c.typed.empty() ? "&nbsp" : CellText(c.typed);
    EXPECT_EQ(CommentFromCell(cell), c.typed) << c.typed;
  }
  // What an older card holds unescaped stays as it stands.
  EXPECT_EQ(CommentFromCell("<b>x</b> & y"), "<b>x</b> & y");
}

TEST(CardRows, TimePastMidnightCountsTheDayOn) {
  EXPECT_EQ(DrillSeconds(95), 95);
  EXPECT_EQ(DrillSeconds(0), 0);
  // A drill that runs over midnight gives a negative difference, and a day of 86400 seconds is
  // added: 86400 - 86380 = 20.
  EXPECT_EQ(DrillSeconds(-86380), 20);
}

TEST(CardRows, ACardsRowsLieBetweenItsHeadingAndItsResultsEnd) {
  // The rows must come out the same with any of the three line ends, and without a stray end
  // character left on them.
  for (const std::string end : {"\r\n", "\n", "\r"}) {
    const std::string bytes = Card({ResultRow(kCells), RowWith(1, "10-01-2008")}, true, end);
    const CardText card = ReadCardText(bytes);  // views into `bytes`
    EXPECT_TRUE(card.signatureLine);
    EXPECT_TRUE(card.resultsEnd);
    ASSERT_EQ(card.rowLines.size(), 2u);
    EXPECT_EQ(card.rowLines[0], ResultRow(kCells));
  }
}

TEST(CardRows, ACardCutOffHasNoResultsEndAndKeepsItsLastLine) {
  std::string bytes = Card({ResultRow(kCells), ResultRow(kCells)}, false);
  // The 30 bytes are the line end (2), the row's closing tags (10), the comment "Usual day" (9)
  // and the cell break before it (9). The last line therefore ends at the seconds, " 95", and must
  // still be listed as a row.
  bytes.resize(bytes.size() - 30);
  const CardText card = ReadCardText(bytes);
  EXPECT_TRUE(card.signatureLine);
  EXPECT_FALSE(card.resultsEnd);
  ASSERT_EQ(card.rowLines.size(), 2u);
  EXPECT_EQ(ReadDrillRow(card.rowLines[1]).fault, RowFault::CutShort);
}

TEST(CardRows, BytesThatAreNoCardHaveNoSignatureLine) {
  // The third text is given its length, 6, because it starts with a zero byte; without the length
  // the string would end there and repeat the empty case.
  for (const std::string& bytes :
       {std::string(), std::string("one line only"), std::string("\x00\xff\x01\r\n\x02", 6),
        std::string("<html>\r\n<table>\r\n")}) {
    const CardText card = ReadCardText(bytes);
    EXPECT_FALSE(card.signatureLine);
  }
  // A card without rows is still a card. The temporary bytes live to the end of this statement,
  // which is as long as the views into them are needed.
  EXPECT_TRUE(ReadCardText(Card({})).rowLines.empty());
}

}  // namespace
}  // namespace tq::test
