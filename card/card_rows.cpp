#include "card/card_rows.h"

#include <bit>
#include <cstring>

#include "card/card_format.h"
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
  auto digit = [&](size_t i) { return static_cast<unsigned>(text[i] - '0'); };
  if (text.size() == 10 && text[2] == '-' && text[5] == '-') {  // as the program writes it
    bool digits = true;
    for (const size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) digits = digits && digit(i) <= 9;
    if (digits) {
      const int day = static_cast<int>(digit(0) * 10 + digit(1));
      const int month = static_cast<int>(digit(3) * 10 + digit(4));
      const int year =
          static_cast<int>(digit(6) * 1000 + digit(7) * 100 + digit(8) * 10 + digit(9));
      if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
      return DaysFromCivil(year, month, day);
    }
  }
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

// A number cell: the common whole number (" 70", "-86380", "10") read at once, anything else
// as a typed number is read. Both give the same value for a whole number.
std::optional<double> ReadCellNumber(std::string_view cell) {
  size_t i = 0;
  while (i < cell.size() && cell[i] == ' ') ++i;
  const bool negative = i < cell.size() && cell[i] == '-';
  if (negative) ++i;
  const size_t first = i;
  int64_t value = 0;
  while (i < cell.size() && i - first < 15 && cell[i] >= '0' && cell[i] <= '9')
    value = value * 10 + (cell[i++] - '0');
  if (i == first || i != cell.size()) return ReadTypedNumber(cell);
  return negative && value != 0 ? -static_cast<double>(value) : static_cast<double>(value);
}

}  // namespace

CardText ReadCardText(std::string_view bytes) {
  CardText card;
  size_t pos = 0;
  size_t number = 0;
  while (pos < bytes.size()) {
    const std::string_view line = NextLine(bytes, pos);
    ++number;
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

// Whether the 9 bytes at `p` are kCellJoin, compared as a word and a byte.
bool IsCellJoin(const char* p) {
  static_assert(kCellJoin.size() == 9);
  uint64_t word = 0, join = 0;
  std::memcpy(&word, p, 8);
  std::memcpy(&join, kCellJoin.data(), 8);
  return word == join && p[8] == kCellJoin[8];
}

// Calls cell(text) for each cell of a row line, in order; returns how many there are. Cells
// are short, so the joins are found by a word-wide scan for each '<' rather than a search call
// per cell.
template <typename Cell>
size_t ForEachCell(std::string_view line, Cell cell) {
  const char* from = line.data() + kRowStart.size();
  const char* const end = line.data() + line.size() - kRowEnd.size();
  // The first '<' in [p, end), or end: eight bytes at a time, each compared at once (a byte of
  // the word that is '<' becomes zero, and the lowest zero byte is found exactly).
  auto tagStart = [end](const char* p) {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
      constexpr uint64_t kTags = kOnes * static_cast<unsigned char>('<');
      for (; end - p >= 8; p += 8) {
        uint64_t word = 0;
        std::memcpy(&word, p, 8);
        word ^= kTags;
        const uint64_t zeros = (word - kOnes) & ~word & kHighs;
        if (zeros != 0) return p + std::countr_zero(zeros) / 8;
      }
    }
    while (p < end && *p != '<') ++p;
    return p;
  };
  size_t count = 0;
  for (const char* p = tagStart(from); p < end; p = tagStart(p)) {
    if (static_cast<size_t>(end - p) >= kCellJoin.size() && IsCellJoin(p)) {
      cell(count++, std::string_view(from, static_cast<size_t>(p - from)));
      p += kCellJoin.size();
      from = p;
    } else {
      ++p;
    }
  }
  cell(count++, std::string_view(from, static_cast<size_t>(end - from)));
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
  // The number cells, each read as a typed number must read: the whole cell one number.
  struct NumberCell {
    size_t cell;
    double* value;
  };
  const NumberCell numbers[] = {{2, &row.problems}, {3, &row.pairs},   {4, &row.digits},
                                {8, &row.correct},  {9, &row.percent}, {10, &row.seconds}};
  for (const auto& n : numbers) {
    const auto value = ReadCellNumber(c[n.cell - 1]);
    if (!value) {
      row.fault = RowFault::NotANumber;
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
    if (!row.places) {
      row.fault = RowFault::NotANumber;
      row.faultCell = 6;
      return row;
    }
  }
  return row;
}

std::string CommentFromCell(std::string_view cell) {
  std::string typed;
  AppendCommentFromCell(typed, cell);
  return typed;
}

void AppendCommentFromCell(std::string& typed, std::string_view cell) {
  if (cell == "&nbsp") return;
  struct Entity {
    std::string_view written;
    char typed;
  };
  static constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  if (cell.find('&') == std::string_view::npos) {
    typed.append(cell);
    return;
  }
  for (size_t i = 0; i < cell.size();) {
    bool matched = false;
    if (cell[i] == '&') {
      for (const auto& e : kEntities) {
        if (cell.substr(i).starts_with(e.written)) {
          typed += e.typed;
          i += e.written.size();
          matched = true;
          break;
        }
      }
    }
    if (!matched) typed += cell[i++];
  }
}

double DrillSeconds(double timeCell) { return timeCell < 0 ? timeCell + 24 * 60 * 60 : timeCell; }

// Howard Hinnant's days-from-civil, on the proleptic Gregorian calendar.
int32_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int32_t days, int& year, int& month, int& day) {
  days += 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int doe = days - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp + (mp < 10 ? 3 : -9);
  year = yoe + era * 400 + (month <= 2);
}

}  // namespace tq
