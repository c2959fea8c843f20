#pragma once
// The class report's view of the cards: the folders, each read once through the file system
// port, every pupil with the drills of all their cards merged oldest first, the notes on what
// was skipped or read once, and each pupil's figures. What a row's cells say is the card
// reader's (card/card_rows.h); making a page or a table of it is the writers'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_rows.h"
#include "runtime/file_system.h"

namespace tq::report {

// No pupil writes this much in years of drills (a row is about 150 bytes).
inline constexpr uint64_t kMaxCardBytes = 32ull * 1024 * 1024;

// The settings a drill ran with: digits, pairs, minus, division and its places.
struct DrillSettings {
  double digits = 0, pairs = 0;
  bool minus = false;  // only a ticked box (1) counts; a greyed one (2) is no minus
  bool division = false;
  double places = 0;  // with division
  bool operator==(const DrillSettings&) const = default;
};

// One row of a pupil's card: its numbers, and where its text lies in the pupil's text store
// (the comment as typed, or for a faulty row the line as written; UTF-8, control bytes blank).
struct Drill {
  int32_t day = 0;      // days since 1 January 1970; for an undated faulty row, the row's place
  uint16_t folder = 0;  // index into ClassReport::folders
  RowFault fault = RowFault::None;
  uint8_t faultCell = 0;
  bool pastMidnight = false;  // the time cell was negative
  uint32_t settings = 0;      // index into Pupil::settings: a pupil uses a few combinations
  double problems = 0, correct = 0, percent = 0;
  double seconds = 0;  // the time the drill took, 24 hours added past midnight
  uint32_t textOffset = 0, textLength = 0;
  bool future = false;  // dated after the day the report is made (a wrong clock): never the last

  bool Counts() const { return fault == RowFault::None; }
  // Whether the drill asked anything: a drill of 0 or fewer problems has no percentage and
  // stands in no mean and on no chart.
  bool Scored() const { return Counts() && problems > 0; }
};

struct Pupil {
  std::string name;
  std::vector<Drill> drills;            // oldest first
  std::vector<uint16_t> folders;        // the folders the pupil's cards came from, in order
  std::vector<DrillSettings> settings;  // each combination the drills ran with, once
  std::string texts;                    // the drills' texts, one after another
  // The login of the pupil's folder, as the class's pattern names it ("%u"), else the name of
  // the folder the pattern matched: a pupil is a name signed in under one login, never merged
  // with another login's. Empty for folders named one by one (one per classroom computer, say),
  // whose pupils are merged by name.
  std::string login;

  std::string_view TextOf(const Drill& drill) const {
    return std::string_view(texts).substr(drill.textOffset, drill.textLength);
  }
  const DrillSettings& SettingsOf(const Drill& drill) const { return settings[drill.settings]; }
};

struct Folder {
  std::string shown;                  // the folder's full path when it resolves, as given otherwise
  FileError error = FileError::None;  // the folder could not be listed (whole or in part)
  std::string login;                  // the login the folder is the pupil's of (Pupil::login)
};

// Something the teacher is told about a file or a folder.
struct Note {
  enum class Kind {
    RepeatedFolder,  // a folder named again (`name`: as given): read once
    SameCard,        // a card reached again, through a link (`other`: where it was read)
    NotAPupilName,   // a .xls file whose name is no pupil's: not read
    NoSignature,     // line 2 is not the signature line: not counted
    NotAFile,        // a folder, FIFO or device under a card's name: not opened
    TooLarge,        // above kMaxCardBytes: not read
    Unreadable,      // could not be opened or read (`error`)
    LeftOverCopy,    // NAME_.xls, left by a drill start that was cut off
    OpenCard,        // no results end: a drill runs or was cut off; its rows count
    LinkOut,         // a card that is a link to a file of another folder (or nowhere): not read
    LinkedFolder,    // a class folder that is a link (`name`: its path): not read
    ForeignFolder,   // a class folder not owned by the login it is named after: not read
    TooManyFolders,  // `size` folders past the most one report reads: not read
  };
  Kind kind;
  uint16_t folder = 0;
  std::string name;
  uint64_t size = 0;
  FileError error = FileError::None;
  std::string other;

  // Whether the file is a card whose rows do not count.
  bool Strange() const {
    return kind == Kind::NoSignature || kind == Kind::NotAFile || kind == Kind::TooLarge ||
           kind == Kind::Unreadable;
  }
};

struct PupilMistakes;  // report/pupil_mistakes.h

struct ClassReport {
  std::vector<Folder> folders;
  std::vector<Pupil> pupils;  // by name
  std::vector<Note> notes;
  // A pupil's own page of their own folder, «Мои результаты», rather than the class's: the same
  // table, charts and last rows under the pupil's own title.
  bool ownResults = false;
  // What the records of answers beside the cards say, in the order of `pupils` (none for a
  // pupil without a record); not read when null (ReadMistakes reads it).
  const std::vector<std::optional<PupilMistakes>>* mistakes = nullptr;

  size_t DrillCount() const;    // counted drills of all pupils
  size_t StrangeCount() const;  // cards whose rows do not count
};

// A folder to read: its name for the page, and the folder as the file system port shows it.
struct Source {
  std::string shown;
  FileSystem& files;
  std::string login = {};  // Pupil::login of the folder's pupils
};
// The most folders one report reads.
inline constexpr size_t kMostFolders = 65535;

// Reads the cards of every source, one after another, and merges the pupils. A card reached
// a second time (the same file) is read once: under the name its own title gives, where one of
// its names does, else where it was reached first. A card that is a link is read only when
// the file it leads to lies in the same folder.
ClassReport ReadSources(const std::vector<Source>& sources);
// The same for folders on disk, named as on a command line: a folder named again, or reached
// again through a link or another spelling, is read once.
// `logins`, where given, holds each folder's login (an empty one: the folder's own name).
ClassReport ReadClass(const std::vector<std::string>& folders,
                      const std::vector<std::string>& logins = {});
// The same for the folders `patterns` match (report/class_folders.h); the folders skipped there
// are named in the notes.
ClassReport ReadClassPatterns(const std::vector<std::string>& patterns);

// One card's rows added to the report as a card of `folder` (for tests and ReadSources).
void AddCard(ClassReport& report, uint16_t folder, const std::string& pupil,
             const std::string& fileName, std::string_view bytes);
// The pupils put in order once every card is in.
void FinishClass(ClassReport& report);
// Marks the drills dated after `today`, so that none of them counts as a pupil's last.
void MarkFuture(ClassReport& report, int32_t today);

// A pupil's figures. Drills that count are those whose row reads; the percentages, the best,
// and seconds per problem are over the drills that asked something (Drill::Scored), and absent
// when there is none.
struct PupilFigures {
  size_t drills = 0;    // that count
  size_t faulty = 0;    // rows that do not read
  size_t unscored = 0;  // drills of 0 or fewer problems
  std::optional<int32_t> firstDay, lastDay;
  double problems = 0, correct = 0;
  std::optional<double> meanPercent, meanPercentLast10, bestPercent, secondsPerProblemLast10;
  const Drill* last = nullptr;  // the last drill that counts, not dated in the future
};
PupilFigures FiguresOf(const Pupil& pupil);

// The figures of one combination of settings, in the order the combinations first appear.
struct SettingsFigures {
  DrillSettings settings;
  size_t drills = 0;  // that count
  std::optional<double> meanPercent, secondsPerProblem;
};
std::vector<SettingsFigures> FiguresBySettings(const Pupil& pupil);

// Seconds per problem of one drill; none when it asked nothing.
std::optional<double> SecondsPerProblem(const Drill& drill);

}  // namespace tq::report
