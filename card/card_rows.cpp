#include "card/card_rows.h"

#include <cmath>
#include <cstring>

#include "card/card_format.h"
#include "runtime/calendar.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

// The next line of `bytes` from `pos`, which moves past its end (CR LF, LF or CR).
std::string_view NextLine(std::string_view bytes, size_t& pos) {
  const char* begin = bytes.data() + pos;
  const size_t rest = bytes.size() - pos;
  const void* lf = std::memchr(begin, '\n', rest);
  const size_t limit = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : rest;
  const void* cr = std::memchr(begin, '\r', limit);
  const size_t length = cr ? static_cast<size_t>(static_cast<const char*>(cr) - begin) : limit;
  pos += length;
  if (pos < bytes.size()) {
    if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return {begin, length};
}

// A whole number of 1 to `maxDigits` digits.
bool ReadDigits(std::string_view text, size_t maxDigits, int& value) {
  if (text.empty() || text.size() > maxDigits) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// "DD-MM-YYYY", the form the date text has; "." and "/" are taken as separators too, and a
// day or month of one digit.
std::optional<int32_t> ReadDate(std::string_view text) {
  const size_t first = text.find_first_of("-./");
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = text.find(text[first], first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  int day = 0, month = 0, year = 0;
  if (!ReadDigits(text.substr(0, first), 2, day) ||
      !ReadDigits(text.substr(first + 1, second - first - 1), 2, month) ||
      text.size() - second - 1 != 4 || !ReadDigits(text.substr(second + 1), 4, year))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return DaysFromCivil(year, month, day);
}

// A number cell, read as a typed number is read: the whole cell one number.
std::optional<double> ReadCellNumber(std::string_view cell) { return ReadTypedNumber(cell); }

// Whether a number read from a cell is one a card can hold: finite, and within
// [lowest, kLargestCardNumber].
bool Holdable(double value, double lowest) {
  return std::isfinite(value) && value >= lowest && value <= kLargestCardNumber;
}

}  // namespace

CardText ReadCardText(std::string_view bytes) {
  CardText card;
  size_t pos = 0;
  size_t number = 0;
  while (pos < bytes.size()) {
    const std::string_view line = NextLine(bytes, pos);
    ++number;
    if (number == 1) card.titleLine = line;
    if (number == 2) card.signatureLine = line == kCardSignatureLine;
    if (number <= kCardHeadingLines) continue;
    if (line == kResultsEndLine) {
      card.resultsEnd = true;
      break;
    }
    card.rowLines.push_back(line);
  }
  return card;
}

namespace {

// Calls cell(index, text) for each cell of a row line, in order; returns how many there are.
template <typename Cell>
size_t ForEachCell(std::string_view line, Cell cell) {
  std::string_view rest =
      line.substr(kRowStart.size(), line.size() - kRowStart.size() - kRowEnd.size());
  size_t count = 0;
  for (size_t join; (join = rest.find(kCellJoin)) != std::string_view::npos;) {
    cell(count++, rest.substr(0, join));
    rest.remove_prefix(join + kCellJoin.size());
  }
  cell(count++, rest);
  return count;
}

}  // namespace

std::optional<std::vector<std::string_view>> RowCells(std::string_view line) {
  if (!IsWholeRow(line)) return std::nullopt;
  std::vector<std::string_view> cells;
  cells.reserve(kResultRowCells);
  ForEachCell(line, [&](size_t, std::string_view text) { cells.push_back(text); });
  return cells;
}

DrillRow ReadDrillRow(std::string_view line) {
  DrillRow row;
  if (!IsWholeRow(line)) {
    row.fault = line.starts_with(kRowStart) ? RowFault::CutShort : RowFault::NotARow;
    return row;
  }
  // The cells of a row as it should be, without a list made for each row; a 12th and later
  // cell are only counted.
  std::string_view c[kResultRowCells];
  const size_t count = ForEachCell(line, [&](size_t i, std::string_view text) {
    if (i < kResultRowCells) c[i] = text;
  });
  if (const auto day = ReadDate(c[0])) {
    row.day = *day;
    row.dated = true;
  }
  if (count != kResultRowCells) {
    row.fault = RowFault::CellCount;
    row.faultCell = static_cast<uint8_t>(count > 255 ? 255 : count);
    return row;
  }
  row.comment = c[10];
  if (!row.dated) {
    row.fault = RowFault::Date;
    row.faultCell = 1;
    return row;
  }
  // The number cells, each read as a typed number must read: the whole cell one number, and
  // one a card can hold. No count (problems, pairs, digits, right answers) nor the percentage
  // is negative in a row that says what a drill did; the time is, down to a day, for a drill
  // that ran past midnight.
  struct NumberCell {
    size_t cell;
    double* value;
    double lowest;
  };
  const NumberCell numbers[] = {{2, &row.problems, 0}, {3, &row.pairs, 0},
                                {4, &row.digits, 0},   {8, &row.correct, 0},
                                {9, &row.percent, 0},  {10, &row.seconds, -kSecondsPerDay}};
  for (const auto& n : numbers) {
    const auto value = ReadCellNumber(c[n.cell - 1]);
    if (!value || !Holdable(*value, n.lowest)) {
      row.fault = value ? RowFault::OutOfRange : RowFault::NotANumber;
      row.faultCell = static_cast<uint8_t>(n.cell);
      return row;
    }
    *n.value = *value;
  }
  // Cell 7 (From) repeats cell 2 (Number); a row whose two differ has been changed by hand.
  if (c[6] != c[1]) {
    row.fault = RowFault::NotANumber;
    row.faultCell = 7;
    return row;
  }
  if (c[4].size() != 1 || c[4][0] < '0' || c[4][0] > '2') {
    row.fault = RowFault::NotANumber;
    row.faultCell = 5;
    return row;
  }
  row.minus = static_cast<int8_t>(c[4][0] - '0');
  if (c[5] != "-") {
    row.places = ReadCellNumber(c[5]);
    if (!row.places || !Holdable(*row.places, -kLargestCardNumber)) {
      row.fault = row.places ? RowFault::OutOfRange : RowFault::NotANumber;
      row.faultCell = 6;
      return row;
    }
  }
  return row;
}

std::string CommentFromCell(std::string_view cell) {
  if (cell == "&nbsp") return {};
  struct Entity {
    std::string_view written;
    char typed;
  };
  static constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string typed;
  for (size_t i = 0; i < cell.size();) {
    bool matched = false;
    for (const auto& e : kEntities) {
      if (cell.substr(i).starts_with(e.written)) {
        typed += e.typed;
        i += e.written.size();
        matched = true;
        break;
      }
    }
    if (!matched) typed += cell[i++];
  }
  return typed;
}

double DrillSeconds(double timeCell) { return timeCell < 0 ? timeCell + kSecondsPerDay : timeCell; }

}  // namespace tq
