#pragma once
// The class report's view of the cards: every pupil of the folders with the drills of all their
// cards merged oldest first, the strange cards with the reason, the left-over copies, and each
// pupil's figures. Rows are read through the card reader (card/card_rows.h); texts stay
// Windows-1251 here, and making a page or a table of it is the writers'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_rows.h"
#include "report/card_folder.h"

namespace tq::report {

// One row of a pupil's card, as the report keeps it: the numbers and where its text lies in the
// pupil's text store (the comment as typed, or for a faulty row the line as written, in UTF-8).
struct Drill {
  int32_t day = 0;      // days since 1 January 1970; for an undated faulty row, the row's place
  uint16_t folder = 0;  // index into ClassReport::folders
  RowFault fault = RowFault::None;
  uint8_t faultCell = 0;
  bool dated = false;
  bool pastMidnight = false;  // the time cell was negative
  int8_t minus = 0;
  bool hasPlaces = false;
  // 32-bit floats, which hold every value the program writes exactly (whole counts, scores and
  // seconds, and the few decimals a pupil types), at half the room of doubles.
  float problems = 0, pairs = 0, digits = 0, places = 0, correct = 0, percent = 0;
  float seconds = 0;  // the time the drill took, 24 hours added past midnight
  uint32_t textOffset = 0, textLength = 0;

  bool Counts() const { return fault == RowFault::None; }
};

struct Pupil {
  std::string name;
  std::vector<Drill> drills;      // oldest first
  std::vector<uint16_t> folders;  // the folders the pupil's cards came from, in order
  std::string texts;              // the drills' texts in UTF-8, one after another

  std::string_view TextOf(const Drill& drill) const {
    return std::string_view(texts).substr(drill.textOffset, drill.textLength);
  }
};

struct StrangeCard {
  enum class Reason { NoSignature, NotAFile, TooLarge, Unreadable };
  uint16_t folder = 0;
  std::string fileName;
  Reason reason = Reason::NoSignature;
  uint64_t size = 0;
  int error = 0;  // errno of an unreadable card
};

struct FolderState {
  std::string path;   // as given, for reading
  std::string shown;  // the absolute path when it resolves, for the page and the table
  bool readable = true;
  int error = 0;
};

struct LeftOverCopy {
  uint16_t folder = 0;
  std::string fileName;
};

struct ClassReport {
  std::vector<FolderState> folders;
  std::vector<Pupil> pupils;  // by name
  std::vector<StrangeCard> strange;
  std::vector<LeftOverCopy> leftOverCopies;
  std::vector<std::string> openCards;  // "folder/NAME.xls" of cards that end with no results end

  size_t DrillCount() const;  // counted drills of all pupils
};

// Reads every card of the folders, several at a time, and merges the pupils.
ClassReport ReadClass(const std::vector<std::string>& folders);

// One card read: its rows as the report keeps them, not yet anyone's.
struct CardPart {
  bool signatureLine = false;
  bool resultsEnd = false;
  uint64_t size = 0;
  std::vector<Drill> drills;
  std::string texts;
};
CardPart ReadCardPart(uint16_t folder, std::string_view bytes);

// The steps of ReadClass, for tests: one card added to the report as a card of folder
// `folder`, and the pupils put in order once every card is in.
void AddCardPart(ClassReport& report, uint16_t folder, const std::string& pupil,
                 const std::string& fileName, CardPart part);
void AddCardBytes(ClassReport& report, uint16_t folder, const std::string& pupil,
                  const std::string& fileName, std::string_view bytes);
void FinishClass(ClassReport& report);

// A run of one pupil's drills, [begin, end): the writers make the page and the table a run at a
// time, so that what they hold at once stays small whatever the cards' length.
struct DrillRun {
  size_t pupil = 0;
  size_t begin = 0, end = 0;
};
inline constexpr size_t kRunDrills = 1000;
// Runs made ahead of the one written, for each helper: the workers run on past a long one (the
// first of a pupil's page, with the charts).
inline constexpr size_t kRunSlots = 2;
// Every pupil's drills in runs of at most `drills`, pupil by pupil, oldest first; a pupil with
// no drill has one empty run.
std::vector<DrillRun> DrillRuns(const ClassReport& report, size_t drills);

// A pupil's figures over the drills that count (faulty rows left out). Means and the best are
// absent when no drill counts; seconds per problem when no counted drill of the last ten has a
// problem.
struct PupilFigures {
  size_t drills = 0;
  size_t faulty = 0;
  std::optional<int32_t> firstDay, lastDay;
  double problems = 0, correct = 0;
  std::optional<double> meanPercent, meanPercentLast10, bestPercent;
  std::optional<double> secondsPerProblemLast10;  // time of the last 10 over their problems
  const Drill* last = nullptr;                    // the last drill that counts
};
PupilFigures FiguresOf(const Pupil& pupil);

// Seconds per problem of one drill; none when it had no problem.
std::optional<double> SecondsPerProblem(const Drill& drill);

}  // namespace tq::report
