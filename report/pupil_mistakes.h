#pragma once
// What the class report makes of the pupils' records of answers: for each pupil with a record,
// the wrong answers and their kinds, the counts by kind, and the median seconds per answer by
// settings; a section of the page for each, and a table of every wrong answer beside the class
// table. The record's own reading is the card folder's (card/answer_record.h), the kinds the
// drill's (drill/mistake_kinds.h). A pupil without a record keeps the card's figures alone.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "card/answer_record.h"
#include "drill/mistake_kinds.h"
#include "report/class_report.h"
#include "runtime/whole_file.h"

namespace tq::report {

// The wrong answers a pupil's section lists, the last ones.
inline constexpr size_t kWrongAnswersShown = 20;

struct WrongAnswer {
  std::string when;        // "DD-MM-YYYY HH:MM:SS", Windows-1251 as the core holds it
  std::string problem;     // as shown
  std::string answer;      // as typed
  std::string rightValue;  // exact
  MistakeKind kind = MistakeKind::Other;
  uint16_t folder = 0;
};

struct SettingsSeconds {
  std::string settings;  // UTF-8, as the page shows it
  size_t answers = 0;
  double medianSeconds = 0;
};

struct PupilMistakes {
  size_t answers = 0;                       // of drills the card holds, or abandoned
  std::array<size_t, 7> counts{};           // by MistakeKind
  std::vector<WrongAnswer> wrong;           // oldest first
  std::vector<SettingsSeconds> bySettings;  // in the order the settings first appear
  // The kind met most often; of two as often, the one tried first. None without a mistake.
  std::optional<MistakeKind> MostFrequent() const;
};

// The mistakes in a record's entries (read and decided against the card): only the answers of
// drills the card holds and of abandoned drills count; those of a drill whose row the card
// lacks are not counted, as the card does not count that drill.
PupilMistakes MistakesOf(const std::vector<RecordEntry>& entries, uint16_t folder = 0);

// For every pupil of `report`, from the record beside each of the pupil's cards, the records
// of several folders merged by time; none for a pupil with no record. In the order of
// report.pupils.
std::vector<std::optional<PupilMistakes>> ReadMistakes(const ClassReport& report);

// The pupil's section on mistakes, HTML (UTF-8): counts by kind, the last wrong answers and
// the median seconds by settings.
// `key` tells the pupil's section apart from every other on the page (two logins' pupils of
// one name among them): its elements' ids begin with "m-" and it.
std::string MistakesSection(const Pupil& pupil, const PupilMistakes& mistakes,
                            const std::string& key);

// The table of every wrong answer of the class, beside the class table: UTF-8 with a byte-order
// mark, quoted as the class table is. Columns: pupil, date and time, problem, answer, right
// value, kind, folder.
void WriteMistakesTable(const ClassReport& report,
                        const std::vector<std::optional<PupilMistakes>>& mistakes,
                        WholeFileWriter& out);
// The name of that table for the class table `table`: "class.csv" gives "class-ошибки.csv".
std::string MistakesTableNameFor(const std::string& table);

}  // namespace tq::report
