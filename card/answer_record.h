#pragma once
// The pupil's record of answers, NAME.answers.csv beside the card: every answer of every drill
// run while the pupil is signed in, one line each, UTF-8 text with a header line, fields joined
// by ";" as spreadsheets set to a decimal comma read them. The card stays the one place of a
// drill's result: a finished drill's lines are added, synced, before its row goes on the card,
// and name the card row the drill adds; whether that row is on the card is told on reading.
// What the lines say about the pupil's mistakes is the report's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_rows.h"
#include "form/card_hooks.h"
#include "runtime/file_system.h"

namespace tq {

// The record keeps the last kRecordKept answers. Lines are added at the end of the file until
// it holds kRecordSlack more, when it is written anew with the last kRecordKept: a drill
// rewrites the record about once in a hundred drills, never at every drill of a full record.
inline constexpr size_t kRecordKept = 20000;
inline constexpr size_t kRecordSlack = 1000;
// The longest answer kept as typed; a longer one is kept cut to this many characters.
inline constexpr size_t kLongestKeptAnswer = 1000;

std::string RecordFileName(std::string_view pupil);    // NAME.answers.csv
std::string RecordBesideName(std::string_view pupil);  // NAME.answers.csv.new, written whole
// Whether a file named `fileName` could be a record of answers or its new copy, in any letter
// case: no other program's output should go there.
bool MayPassForARecord(std::string_view fileName);

// How a drill of the record ended. The file says Finished (with the card row the drill adds)
// or Abandoned; reading against the card makes a Finished drill whose row the card lacks
// NotRecorded.
enum class DrillEnd : uint8_t { Finished, Abandoned, NotRecorded };

// One line of the record. Texts in Windows-1251, as the core holds them; the file is UTF-8.
struct RecordEntry {
  std::string when;    // the answer's date and time, "DD-MM-YYYY HH:MM:SS"
  std::string drill;   // the drill's start, the same form: the drill's identity in the record
  size_t cardRow = 0;  // a finished drill's row on the card, counted from 1 after the heading
  TypedSettings asked;
  int number = 0;
  std::string problem;
  std::string rightValue;  // the exact value, every digit
  std::string answer;      // as typed
  bool right = false;
  double seconds = 0;  // to the millisecond
  DrillEnd end = DrillEnd::Finished;
};

// The header line and the line of one entry, without the line end (CR LF in the file).
std::string RecordHeaderLine();
std::string RecordLine(const RecordEntry& entry);
// An entry from a line as RecordLine writes it; none for any other line.
std::optional<RecordEntry> ParseRecordLine(std::string_view line);

// A record file's bytes read: the header line is skipped, a last line without its line end is
// a write cut off and is dropped, as is any line that is not an entry, and only the last
// kRecordKept entries are kept.
struct RecordText {
  std::vector<RecordEntry> entries;  // oldest first
  size_t dropped = 0;                // lines that were no entry, the torn last one included
  bool tornEnd = false;              // the bytes end inside a line
};
RecordText ReadRecordText(std::string_view bytes);

// Decides each Finished drill against the card's rows: Finished when the card holds the row it
// names, made from its settings and its count of right answers, and no later drill of the
// record names that row or an earlier one (the card lost the row, or was made anew, since);
// NotRecorded otherwise. Abandoned drills stay as they are.
void ResolveDrillEnds(std::vector<RecordEntry>& entries, const CardText& card);

// The record of `pupil` as the report and the pupil's page read it: the entries, each drill
// decided against the card's bytes (`cardBytes`). None when there is no record or it cannot be
// read.
std::optional<RecordText> LoadRecord(FileSystem& fs, std::string_view pupil,
                                     std::string_view cardBytes);

// What a program knows of the record it last wrote: its size and how many entry lines it holds
// after the header, all whole.
struct RecordState {
  unsigned long long size = 0;
  size_t lines = 0;
};

// Adds `entries` at the end of the record of `pupil` and syncs it (and the folder, when the
// record is new), or writes the record anew beside it and renames it into place when it has
// grown past kRecordKept + kRecordSlack or ends in a cut-off line. The caller holds the card's
// lock, so no other program of ours writes the record meanwhile. With `known` (what the last
// call left there), a record whose listed size is still the one this program left is added to
// without being read; `known` is then brought up to date, or emptied when the call fails. False
// when the lines could not be made durable; nothing already in the record is then lost.
bool AddToRecord(FileSystem& fs, std::string_view pupil, const std::vector<RecordEntry>& entries,
                 std::optional<RecordState>* known = nullptr);

}  // namespace tq
