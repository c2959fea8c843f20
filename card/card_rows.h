#pragma once
// Reading a results card back, in the card's own terms: its lines, whether line 2 is the
// signature line, which lines are result rows and what each row's 11 cells say. Pure text on
// the card's Windows-1251 bytes; opening the file and what is made of the rows are the caller's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_format.h"

namespace tq {

// The cells of a result row: Date, Number, Couples, Dig, "+-", "*/", From, "+", "%", Time,
// Comments.
inline constexpr size_t kResultRowCells = 11;

// A card's bytes cut into lines as the text files read them (CR LF, a lone LF or a lone CR ends
// a line). Views into the bytes, which must outlive them.
struct CardText {
  std::string_view titleLine;              // line 1, which names the pupil
  bool signatureLine = false;              // line 2 equals the signature line
  std::vector<std::string_view> rowLines;  // lines after the heading, before the results end
  bool resultsEnd = false;  // a line "</table>" ends the rows (false: the card was cut off)
};
CardText ReadCardText(std::string_view bytes);

// What is wrong with a row line, if anything; such a row is shown but counts for nothing.
enum class RowFault : uint8_t {
  None,
  NotARow,     // the line is not made as a result row is ("<tr><td>" ... "</td></tr>")
  CutShort,    // it begins as a row does but does not end as one: the card was cut in it
  CellCount,   // not 11 cells
  Date,        // cell 1 is no date DD-MM-YYYY
  NotANumber,  // a number cell (2 to 4, 7 to 10) or cell 5 or 6 does not read
  OutOfRange,  // a number no card holds: not finite, beyond kLargestCardNumber either way, or
               // a negative count of problems, pairs, digits or right answers, a negative
               // percentage, or a time below minus a day
};

// The largest count, time or number of places a row may hold: far above what any drill writes
// (a drill's counts are 16-bit), and every whole number up to it is exact in a double.
inline constexpr double kLargestCardNumber = 1e12;
inline constexpr double kSecondsPerDay = 24 * 60 * 60;

// One result row, read. The numbers are those the drill wrote; `seconds` is the time cell as
// written (negative for a drill that ran past midnight), `comment` the comment cell as it
// stands on the card (see CommentFromCell).
struct DrillRow {
  RowFault fault = RowFault::None;
  uint8_t faultCell = 0;  // 1 to 11: the cell that does not read (CellCount: the count found)
  int32_t day = 0;        // cell 1 as days since 1 January 1970, when it reads
  bool dated = false;     // cell 1 reads as a date (also in a row with a fault elsewhere)
  double problems = 0;    // cell 2 (Number), which cell 7 (From) repeats
  double pairs = 0;       // cell 3
  double digits = 0;      // cell 4
  int8_t minus = 0;       // cell 5: 0 clear, 1 ticked, 2 greyed
  std::optional<double> places;  // cell 6: the places quotients are cut to; none: "-"
  double correct = 0;            // cell 8
  double percent = 0;            // cell 9
  double seconds = 0;            // cell 10
  std::string_view comment;      // cell 11 as written
};
DrillRow ReadDrillRow(std::string_view line);

// The cells of a row line, as written; no value when the line is not made as a row is.
std::optional<std::vector<std::string_view>> RowCells(std::string_view line);

// The comment as the pupil typed it: the cell with what CellText made safe turned back
// ("&amp;", "&lt;", "&gt;"), and "&nbsp", which stands for an empty comment, empty.
std::string CommentFromCell(std::string_view cell);

// The time a drill took: the time cell, plus 24 hours when it is negative (the drill ran past
// midnight, where the clock starts again at 0).
double DrillSeconds(double timeCell);

}  // namespace tq
