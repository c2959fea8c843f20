/*
 * Turns answers into lines of separated text and back, and keeps them in a file that grows by
 * durable appends. AddToRecord formats entries with RecordLine, then appends and syncs them or
 * renames a whole new file into place. LoadRecord goes the other way: ReadRecordText parses the
 * bytes and ResolveDrillEnds compares the drills with the card. RecordLine and ParseRecordLine
 * must agree on field order and escaping, or lines already on disk are dropped on reading. The
 * RecordState carried between AddToRecord calls lets a large file be appended to unread.
 */
#include "card/answer_record.h"

#include <algorithm>
#include <map>
#include <utility>

#include "card/card_format.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

constexpr std::string_view kRecordEnding = ".answers.csv";
constexpr std::string_view kBesideEnding = ".answers.csv.new";
constexpr char kSeparator = ';';
// The header, RecordLine and the indexes f[0] to f[14] in ParseRecordLine share this count and one
// order, so a new column changes all of them.
constexpr size_t kFields = 15;

// The header's texts, UTF-8 as the file holds them.
constexpr const char* kHeader[kFields] = {
    "Дата и время", "Занятие", "Строка карточки", "Примеров", "Пар",
    "Цифр",         "Минус",   "Знаков",          "Номер",    "Пример",
    "Верный ответ", "Ответ",   "Верно",           "Секунд",   "Отметка",
};
constexpr std::string_view kYes = "да";
constexpr std::string_view kNo = "нет";
constexpr std::string_view kFinishedMark = "закончено";
constexpr std::string_view kAbandonedMark = "брошено";
// Stands for absent places. A typed "-" cannot be mistaken for it, since TextField writes that as
// "'-".
constexpr std::string_view kNoDivision = "-";

// A text field as the file holds it: UTF-8, a line break a blank, and a leading "'" before a
// text a spreadsheet would take for a formula (or that begins with "'" itself), which reading
// takes off again.
std::string TextField(std::string_view cp1251) {
  std::string text(cp1251);
  // A '\n' left in a text would split the entry in two when LinesOf reads it back. The break
  // itself is not restored on reading.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  // A text that begins with "'" needs the prefix too: "-5" is stored as "'-5" and "'5" as "''5",
  // so taking off one "'" gives back the typed text in both cases.
  if (!text.empty() && std::string_view("=+-@'\t").find(text.front()) != std::string_view::npos)
    text.insert(text.begin(), '\'');
  return Utf8FromCp1251(text);
}
std::string FromTextField(std::string_view utf8) {
  if (utf8.starts_with('\'')) utf8.remove_prefix(1);
  return Cp1251FromUtf8(utf8);
}

// A field quoted when it holds the separator or a quote, its quotes doubled.
std::string Quoted(const std::string& field) {
  if (field.find_first_of(";\"") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The fields of a line, quotes undone; none when a quote is left open or misplaced.
std::optional<std::vector<std::string>> SplitFields(std::string_view line) {
  // One field from the start, so an empty line gives one empty field. Example: a;"b;c""d"; gives
  // three fields: a, then b;c"d, then an empty one.
  std::vector<std::string> fields(1);
  size_t i = 0;
  while (i <= line.size()) {
    std::string& field = fields.back();
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      if (i < line.size() && line[i] != kSeparator) return std::nullopt;
    } else {
      while (i < line.size() && line[i] != kSeparator) {
        if (line[i] == '"') return std::nullopt;
        field += line[i++];
      }
    }
    if (i >= line.size()) break;
    ++i;  // the separator
    fields.emplace_back();
  }
  return fields;
}

// Milliseconds as seconds with three places: "12.345", "0.050".
std::string SecondsText(double seconds) {
  const auto ms = RoundToLong(seconds * 1000);
  // A time that rounds to no value or to less than zero is written as zero, which also keeps the
  // remainder below from being negative.
  int64_t whole = ms ? std::max<int64_t>(*ms, 0) : 0;
  std::string fraction = std::to_string(whole % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(whole / 1000) + "." + fraction;
}

// A whole number of at most nine digits, or none.
std::optional<int> SmallCount(std::string_view text) {
  // Nine digits reach 999999999 at most, which fits a 32-bit int, so the sum below cannot
  // overflow. Leading zeros are accepted, which the "050" of a time needs.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "DD-MM-YYYY HH:MM:SS", digits where digits stand.
bool IsStamp(std::string_view text) {
  constexpr std::string_view form = "00-00-0000 00:00:00";
  if (text.size() != form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == '0' ? !digit : text[i] != form[i]) return false;
  }
  return true;
}

// Whether `text` is an exact value as Decimal::PlainText writes one.
bool IsPlainValue(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  // Tested after the sign is taken off, so "-" alone is refused here and text.back() below has a
  // character to look at.
  if (text.empty() || text.size() > 100000) return false;
  bool point = false, digit = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  return digit && text.back() != '.';
}

// The lines are views into `bytes`, which must outlive them. `tornEnd` is set but never cleared,
// so the caller starts it at false. Example: "a\r\nb" gives the line a and a torn end, with b left
// out.
std::vector<std::string_view> LinesOf(std::string_view bytes, bool& tornEnd) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      tornEnd = true;
      break;
    }
    std::string_view line = bytes.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The whole content of `name`; none when it cannot be read, `missing` when it is not there.
std::optional<std::string> ReadAll(FileSystem& fs, const std::string& name, bool& missing) {
  // A file that is not there reads as empty content, not as a failure, so AddToRecord can begin a
  // new record; LoadRecord tells the two apart by `missing`.
  missing = false;
  const auto opened = fs.OpenRead(name);
  if (opened.error == FileError::NotFound) {
    missing = true;
    return std::string();
  }
  if (opened.error != FileError::None) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const auto read = fs.Read(opened.handle, buffer, sizeof buffer);
    if (read.error != FileError::None) {
      fs.Close(opened.handle);
      return std::nullopt;
    }
    if (read.bytes == 0) break;
    bytes.append(buffer, read.bytes);
  }
  fs.Close(opened.handle);
  return bytes;
}

// Every byte written, a short write counted as a failure, then synced.
bool WriteAllAndSync(FileSystem& fs, FileSystem::Handle handle, std::string_view bytes) {
  // After a partial write the loop goes on with the rest. A write of zero bytes counts as a
  // failure, because it would otherwise repeat without end.
  while (!bytes.empty()) {
    const auto written = fs.Write(handle, bytes.data(), bytes.size());
    if (written.error != FileError::None || written.bytes == 0) return false;
    bytes.remove_prefix(std::min(written.bytes, bytes.size()));
  }
  return fs.Sync(handle) == FileError::None;
}

}  // namespace

std::string RecordFileName(std::string_view pupil) {
  return std::string(pupil) + std::string(kRecordEnding);
}
std::string RecordBesideName(std::string_view pupil) {
  return std::string(pupil) + std::string(kBesideEnding);
}

bool MayPassForARecord(std::string_view fileName) {
  const std::string lower = LatinLower(fileName);
  return lower.ends_with(kRecordEnding) || lower.ends_with(kBesideEnding);
}

// Reading knows the header by comparing the whole first line with this text. If the text changes,
// an existing file counts as having no header, and AddToRecord writes it anew when it next reads
// it.
std::string RecordHeaderLine() {
  std::string line;
  for (size_t i = 0; i < kFields; ++i) line += (i ? ";" : "") + std::string(kHeader[i]);
  return line;
}

std::string RecordLine(const RecordEntry& e) {
  // NotRecorded is a verdict reached on reading, so it is written like Finished, with its row and
  // the same mark.
  const bool finished = e.end != DrillEnd::Abandoned;
  // The text is still Windows-1251, one byte per character, so cutting by bytes cannot split a
  // character; TextField converts it afterwards.
  std::string answer = e.answer.substr(0, kLongestKeptAnswer);
  const std::vector<std::string> fields = {
      TextField(e.when),
      TextField(e.drill),
      finished ? std::to_string(e.cardRow) : "",
      TextField(e.asked.problems),
      TextField(e.asked.pairs),
      TextField(e.asked.digits),
      std::to_string(e.asked.minusBox),
      e.asked.places ? TextField(*e.asked.places) : std::string(kNoDivision),
      std::to_string(e.number),
      TextField(e.problem),
      e.rightValue,
      TextField(answer),
      std::string(e.right ? kYes : kNo),
      SecondsText(e.seconds),
      std::string(finished ? kFinishedMark : kAbandonedMark),
  };
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? ";" : "") + Quoted(fields[i]);
  return line;
}

std::optional<RecordEntry> ParseRecordLine(std::string_view line) {
  const auto fields = SplitFields(line);
  if (!fields || fields->size() != kFields) return std::nullopt;
  const auto& f = *fields;
  RecordEntry e;
  e.when = FromTextField(f[0]);
  e.drill = FromTextField(f[1]);
  if (!IsStamp(e.when) || !IsStamp(e.drill)) return std::nullopt;
  if (f[14] == kFinishedMark) {
    e.end = DrillEnd::Finished;
    const auto row = SmallCount(f[2]);
    // Rows count from 1, and ResolveDrillEnds subtracts 1 to index the card's rows, so zero must
    // not get through.
    if (!row || *row == 0) return std::nullopt;
    e.cardRow = static_cast<size_t>(*row);
  } else if (f[14] == kAbandonedMark && f[2].empty()) {
    e.end = DrillEnd::Abandoned;
  } else {
    return std::nullopt;
  }
  e.asked.problems = FromTextField(f[3]);
  e.asked.pairs = FromTextField(f[4]);
  e.asked.digits = FromTextField(f[5]);
  if (f[6] != "0" && f[6] != "1" && f[6] != "2") return std::nullopt;
  e.asked.minusBox = static_cast<int16_t>(f[6][0] - '0');
  // The raw field is compared before the "'" is taken off; otherwise a typed "-" would turn into
  // absent places.
  if (f[7] != kNoDivision) e.asked.places = FromTextField(f[7]);
  const auto number = SmallCount(f[8]);
  if (!number || *number == 0) return std::nullopt;
  e.number = *number;
  e.problem = FromTextField(f[9]);
  if (!IsPlainValue(f[10])) return std::nullopt;
  e.rightValue = f[10];
  e.answer = FromTextField(f[11]);
  if (f[12] != kYes && f[12] != kNo) return std::nullopt;
  e.right = f[12] == kYes;
  const auto point = f[13].find('.');
  // Exactly three digits must follow the point. In "12.345" the point is at 2 and the size is 6,
  // and 6 - 2 is 4; "12.5" gives 2 and is refused.
  if (point == std::string::npos || f[13].size() - point != 4) return std::nullopt;
  const auto whole = SmallCount(f[13].substr(0, point));
  const auto ms = SmallCount(f[13].substr(point + 1));
  if (!whole || !ms) return std::nullopt;
  e.seconds = *whole + *ms / 1000.0;
  return e;
}

RecordText ReadRecordText(std::string_view bytes) {
  RecordText text;
  const auto lines = LinesOf(bytes, text.tornEnd);
  if (text.tornEnd) ++text.dropped;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && lines[i] == RecordHeaderLine()) continue;
    if (auto entry = ParseRecordLine(lines[i])) {
      text.entries.push_back(std::move(*entry));
    } else {
      ++text.dropped;
    }
  }
  // With 20500 entries the first 500 are erased. They are not added to `dropped`, which counts
  // lines that could not be read as entries.
  if (text.entries.size() > kRecordKept)
    text.entries.erase(text.entries.begin(),
                       text.entries.end() - static_cast<std::ptrdiff_t>(kRecordKept));
  return text;
}

// The first pass groups lines into drills by start and card row; the second walks from the newest
// drill to the oldest, so the rows named later are known when a drill is judged. For drills naming
// rows 3, 4 and 3, the last may be on the card, but neither 4 nor the first 3 is below 3, so both
// earlier ones become NotRecorded.
void ResolveDrillEnds(std::vector<RecordEntry>& entries, const CardText& card) {
  // The drills in the order of the record, each with its lines.
  struct Drill {
    size_t row = 0;
    std::vector<size_t> lines;
  };
  std::vector<Drill> drills;
  std::map<std::pair<std::string, size_t>, size_t> byIdentity;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].end == DrillEnd::Abandoned) continue;
    const auto key = std::make_pair(entries[i].drill, entries[i].cardRow);
    auto [it, added] = byIdentity.try_emplace(key, drills.size());
    if (added) drills.push_back(Drill{entries[i].cardRow, {}});
    drills[it->second].lines.push_back(i);
  }
  size_t lowestLater = SIZE_MAX;  // the lowest row a later drill names
  for (size_t d = drills.size(); d-- > 0;) {
    const Drill& drill = drills[d];
    bool onCard = drill.row < lowestLater && drill.row <= card.rowLines.size();
    if (onCard) {
      const RecordEntry& first = entries[drill.lines.front()];
      const auto cells = RowCells(card.rowLines[drill.row - 1]);
      const int16_t right = static_cast<int16_t>(std::count_if(
          drill.lines.begin(), drill.lines.end(), [&](size_t i) { return entries[i].right; }));
      // The order matters: && stops at the first failure, so cells are indexed only once the row
      // has parsed and has the right number of them.
      onCard = cells && cells->size() == kResultRowCells &&
               (*cells)[1] == CellText(first.asked.problems) &&
               (*cells)[2] == CellText(first.asked.pairs) &&
               (*cells)[3] == CellText(first.asked.digits) &&
               (*cells)[4] == CharFromCode(48 + first.asked.minusBox) &&
               (*cells)[7] == SignedNumberText(right);
    }
    for (size_t i : drill.lines)
      entries[i].end = onCard ? DrillEnd::Finished : DrillEnd::NotRecorded;
    // A drill found not to be on the card lowers the limit too, since the row it names still binds
    // the drills before it.
    lowestLater = std::min(lowestLater, drill.row);
  }
}

std::optional<RecordText> LoadRecord(FileSystem& fs, std::string_view pupil,
                                     std::string_view cardBytes) {
  bool missing = false;
  const auto bytes = ReadAll(fs, RecordFileName(pupil), missing);
  if (!bytes || missing) return std::nullopt;
  RecordText text = ReadRecordText(*bytes);
  ResolveDrillEnds(text.entries, ReadCardText(cardBytes));
  return text;
}

namespace {

// The size of the regular file `name` as the folder's listing gives it; none when it is not
// listed as one.
std::optional<unsigned long long> ListedSize(FileSystem& fs, const std::string& name) {
  const FolderListing listing = fs.List();
  for (const FolderEntry& entry : listing.entries)
    if (entry.name == name && entry.kind == EntryKind::File) return entry.size;
  return std::nullopt;
}

}  // namespace

// Tries three ways in turn: append unread, append after reading, or write anew. `state` is emptied
// before any of them writes, so after a failure the next call reads the file, and a torn end left
// behind makes it write the file anew.
bool AddToRecord(FileSystem& fs, std::string_view pupil, const std::vector<RecordEntry>& entries,
                 std::optional<RecordState>* known) {
  std::optional<RecordState> unknown;
  std::optional<RecordState>& state = known ? *known : unknown;
  if (entries.empty()) return true;
  const std::string name = RecordFileName(pupil);
  const EntryKind kind = fs.Kind(name);
  if (kind == EntryKind::Link || kind == EntryKind::Other) {
    state.reset();
    return false;
  }
  std::vector<std::string> added;
  for (const auto& entry : entries) added.push_back(RecordLine(entry));
  const std::string joined = JoinLines(added);

  // The record as this program last left it, when its size says nobody has written it since:
  // it then ends in a whole line and holds the lines counted, and need not be read. A small
  // record is read all the same, which costs less than listing the folder.
  constexpr unsigned long long kListedFrom = 256 * 1024;
  // ListedSize gives none when the name is not listed, and none never equals a size, so that case
  // falls through to reading.
  if (state && state->size >= kListedFrom && kind == EntryKind::File &&
      ListedSize(fs, name) == state->size &&
      state->lines + added.size() <= kRecordKept + kRecordSlack) {
    const RecordState before = *state;
    state.reset();
    const auto opened = fs.OpenAppend(name);
    if (opened.error != FileError::None) return false;
    bool ok = WriteAllAndSync(fs, opened.handle, joined);
    if (fs.Close(opened.handle) != FileError::None) ok = false;
    if (ok) state = RecordState{before.size + joined.size(), before.lines + added.size()};
    return ok;
  }
  state.reset();

  bool missing = false;
  const auto bytes = ReadAll(fs, name, missing);
  if (!bytes) return false;
  bool tornEnd = false;
  const auto lines = LinesOf(*bytes, tornEnd);
  const bool headed = !lines.empty() && lines.front() == RecordHeaderLine();
  const size_t held = lines.size() - (headed ? 1 : 0);
  // With 20900 held, 100 more make 21000 and are appended; with 20950 held they would make 21050,
  // so the file is written anew with the last 20000. A file with content but no header is written
  // anew as well, to gain one.
  if (!tornEnd && (headed || bytes->empty()) && held + added.size() <= kRecordKept + kRecordSlack) {
    const auto opened = fs.OpenAppend(name);
    if (opened.error != FileError::None) return false;
    const std::string tail =
        (bytes->empty() ? RecordHeaderLine() + "\r\n" : std::string()) + joined;
    bool ok = WriteAllAndSync(fs, opened.handle, tail);
    if (fs.Close(opened.handle) != FileError::None) ok = false;
    // A new record's name is durable only once the folder is synced.
    if (ok && missing) ok = fs.SyncFolder() == FileError::None;
    if (ok) state = RecordState{bytes->size() + tail.size(), held + added.size()};
    return ok;
  }

  // Written anew: the header, the last kRecordKept whole lines, the torn end left out.
  std::vector<std::string> kept;
  // Lines are copied as they stand, without parsing, so one that is no entry also takes a place
  // among those kept.
  for (size_t i = headed ? 1 : 0; i < lines.size(); ++i) kept.emplace_back(lines[i]);
  kept.insert(kept.end(), added.begin(), added.end());
  if (kept.size() > kRecordKept)
    kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(kRecordKept));
  const size_t keptLines = kept.size();
  kept.insert(kept.begin(), RecordHeaderLine());
  const std::string whole = JoinLines(kept);
  const std::string beside = RecordBesideName(pupil);
  const auto created = fs.CreateNew(beside);
  if (created.error != FileError::None) return false;
  bool ok = WriteAllAndSync(fs, created.handle, whole);
  if (fs.Close(created.handle) != FileError::None) ok = false;
  // The new file is synced and closed before the rename, so the record's name does not come to
  // stand for half-written content; until then the old record is untouched.
  if (ok) ok = fs.Rename(beside, name) == FileError::None;
  if (!ok) {
    fs.Remove(beside);
    return false;
  }
  // The rename has taken place by now, but without the folder's sync it may not survive a power
  // loss, so the call fails and `state` stays empty.
  if (fs.SyncFolder() != FileError::None) return false;
  state = RecordState{whole.size(), keptLines};
  return true;
}

}  // namespace tq
