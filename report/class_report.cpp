#include "report/class_report.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "card/card_format.h"
#include "card/card_names.h"
#include "report/class_folders.h"
#include "report/report_text.h"

namespace tq::report {
namespace {

constexpr size_t kRecent = 10;
// A card that cannot be opened or read is tried this many times, a moment apart, before it
// is called unreadable: the program may be putting a new card in its place just then.
constexpr int kReadAttempts = 4;
constexpr auto kReadPause = std::chrono::milliseconds(20);

Pupil& PupilNamed(ClassReport& report, const std::string& name, const std::string& login) {
  for (Pupil& p : report.pupils)
    if (p.name == name && p.login == login) return p;
  report.pupils.push_back(Pupil{name, {}, {}, {}, {}, login});
  return report.pupils.back();
}

// A folder's own name: the last of its path.
std::string LastName(const std::string& path) {
  std::string_view rest(path);
  while (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
  const size_t slash = rest.rfind('/');
  return std::string(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
}

// Whether a name ends in ".xls", letter case aside: a file a teacher may take for a card.
bool LooksLikeACard(std::string_view name) {
  if (name.size() < 4) return false;
  std::string end(name.substr(name.size() - 4));
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".xls";
}

enum class Read { Done, TooLarge, Failed };

// The bytes of `name`, read whole once, at most kMaxCardBytes of them; `error` on a failure.
Read ReadOnce(FileSystem& files, const std::string& name, std::string& bytes, FileError& error) {
  const FileSystem::Opened opened = files.OpenRead(name);
  if (opened.error != FileError::None) {
    error = opened.error;
    return Read::Failed;
  }
  size_t done = 0;
  Read result = Read::Done;
  for (;;) {
    // The buffer is full and the end not yet seen. Growth stops at kMaxCardBytes + 1, so a full
    // buffer above the limit means that the card holds at least one byte too many.
    if (done == bytes.size()) {
      if (bytes.size() > kMaxCardBytes) {
        result = Read::TooLarge;
        break;
      }
      bytes.resize(
          std::min<size_t>(std::max<size_t>(bytes.size() * 2, 64 * 1024), kMaxCardBytes + 1));
    }
    const FileSystem::Transferred got =
        files.Read(opened.handle, bytes.data() + done, bytes.size() - done);
    if (got.error != FileError::None) {
      error = got.error;
      result = Read::Failed;
      break;
    }
    if (got.bytes == 0) break;
    done += got.bytes;
  }
  files.Close(opened.handle);  // read only: nothing is lost when the close fails
  bytes.resize(done);
  return result;
}

using Seen = std::map<std::pair<unsigned long long, unsigned long long>, std::string>;

// A card with more names than one, whose title names another pupil: read at the end, and only
// when no name that its title gives was found.
struct Deferred {
  uint16_t folder;
  FolderEntry entry;
};

// Reads one card of the listing. `last`: the final pass over the deferred cards.
void ReadCard(ClassReport& report, uint16_t folder, FileSystem& files, const FolderEntry& e,
              const std::string& pupil, Seen& seen, std::string& bytes,
              std::vector<Deferred>* deferred) {
  auto note = [&](Note::Kind kind) {
    report.notes.push_back({kind, folder, e.name, e.size, FileError::None, {}});
    return &report.notes.back();
  };
  const auto id = std::make_pair(e.device, e.inode);
  if (const auto at = seen.find(id); at != seen.end()) {
    note(Note::Kind::SameCard)->other = at->second;
    return;
  }
  FileError error = FileError::None;
  Read read = Read::Failed;
  for (int attempt = 0; attempt < kReadAttempts && read == Read::Failed; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kReadPause * attempt);
    bytes.resize(static_cast<size_t>(e.size) + 1);
    read = ReadOnce(files, e.name, bytes, error);
  }
  if (read == Read::Failed) {
    note(Note::Kind::Unreadable)->error = error;
    return;
  }
  if (read == Read::TooLarge) {
    note(Note::Kind::TooLarge)->size = bytes.size();
    return;
  }
  // A card with another name elsewhere (a hard link) counts where its name is its title's.
  if (deferred && e.links > 1 && !e.link &&
      ReadCardText(bytes).titleLine != CardHeading(pupil).front()) {
    deferred->push_back({folder, e});
    return;
  }
  seen.emplace(id, report.folders[folder].shown + "/" + e.name);
  AddCard(report, folder, pupil, e.name, bytes);
}

void ReadFolder(ClassReport& report, uint16_t folder, FileSystem& files, Seen& seen,
                std::string& bytes, std::vector<Deferred>& deferred) {
  FolderListing listing = files.List();
  report.folders[folder].error = listing.error;
  auto note = [&](Note::Kind kind, const FolderEntry& e) {
    report.notes.push_back({kind, folder, e.name, e.size, FileError::None, {}});
    return &report.notes.back();
  };
  // Cards that are files of their own first, then links: a card reached both ways is read
  // under its own name.
  std::stable_partition(listing.entries.begin(), listing.entries.end(), [&](const FolderEntry& e) {
    return e.kind != EntryKind::File || !PupilOfCard(e.name) || !e.link;
  });
  for (const FolderEntry& e : listing.entries) {
    const std::optional<std::string> pupil = PupilOfCard(e.name);
    if (!pupil) {
      if (PupilOfCopy(e.name))
        note(Note::Kind::LeftOverCopy, e);
      else if (LooksLikeACard(e.name))
        note(Note::Kind::NotAPupilName, e);
      continue;
    }
    if (e.kind == EntryKind::None) {
      note(Note::Kind::Unreadable, e)->error = FileError::NotFound;
      continue;
    }
    if (e.kind != EntryKind::File) {
      note(Note::Kind::NotAFile, e);
      continue;
    }
    // A link to another folder would credit a file of someone else's to this name.
    if (e.link && e.leavesFolder) {
      note(Note::Kind::LinkOut, e);
      continue;
    }
    if (e.size > kMaxCardBytes) {
      note(Note::Kind::TooLarge, e);
      continue;
    }
    ReadCard(report, folder, files, e, *pupil, seen, bytes, &deferred);
  }
}

}  // namespace

size_t ClassReport::DrillCount() const {
  size_t n = 0;
  for (const Pupil& p : pupils)
    n += static_cast<size_t>(
        std::count_if(p.drills.begin(), p.drills.end(), [](const Drill& d) { return d.Counts(); }));
  return n;
}

size_t ClassReport::StrangeCount() const {
  return static_cast<size_t>(
      std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.Strange(); }));
}

void AddCard(ClassReport& report, uint16_t folder, const std::string& pupil,
             const std::string& fileName, std::string_view bytes) {
  const CardText card = ReadCardText(bytes);
  if (!card.signatureLine) {
    report.notes.push_back(
        {Note::Kind::NoSignature, folder, fileName, bytes.size(), FileError::None, {}});
    return;
  }
  if (!card.resultsEnd)
    report.notes.push_back(
        {Note::Kind::OpenCard, folder, fileName, bytes.size(), FileError::None, {}});
  Pupil& p = PupilNamed(report, pupil, report.folders[folder].login);
  if (std::find(p.folders.begin(), p.folders.end(), folder) == p.folders.end())
    p.folders.push_back(folder);
  p.drills.reserve(p.drills.size() + card.rowLines.size());
  // A row whose date does not read keeps its place after the row before it.
  int32_t place = std::numeric_limits<int32_t>::min();
  uint32_t lastSettings = 0;
  for (const std::string_view line : card.rowLines) {
    DrillRow row = ReadDrillRow(line);
    // No drill gets more than all of its problems right.
    if (row.fault == RowFault::None && row.percent > 100) {
      row.fault = RowFault::OutOfRange;
      row.faultCell = 9;
    }
    Drill d;
    d.folder = folder;
    d.fault = row.fault;
    d.faultCell = row.faultCell;
    d.day = row.dated ? row.day : place;
    place = d.day;
    d.textOffset = static_cast<uint32_t>(p.texts.size());
    if (row.fault == RowFault::None) {
      const DrillSettings settings{row.digits, row.pairs, row.minus == 1, row.places.has_value(),
                                   row.places.value_or(0)};
      // Most rows run with the settings of the row before.
      if (p.settings.empty() || !(p.settings[lastSettings] == settings)) {
        const auto found = std::find(p.settings.begin(), p.settings.end(), settings);
        lastSettings = static_cast<uint32_t>(found - p.settings.begin());
        if (found == p.settings.end()) p.settings.push_back(settings);
      }
      d.settings = lastSettings;
      d.problems = row.problems;
      d.correct = row.correct;
      d.percent = row.percent;
      d.pastMidnight = row.seconds < 0;
      d.seconds = DrillSeconds(row.seconds);
      AppendText(p.texts, CommentFromCell(row.comment));
    } else {
      AppendText(p.texts, line);
    }
    d.textLength = static_cast<uint32_t>(p.texts.size() - d.textOffset);
    p.drills.push_back(d);
  }
}

void FinishClass(ClassReport& report) {
  std::sort(report.pupils.begin(), report.pupils.end(), [](const Pupil& a, const Pupil& b) {
    return a.name != b.name ? a.name < b.name : a.login < b.login;
  });
  // Oldest first; rows of one day keep the order of the folders and of the card.
  // A single card is in order already, and a sort would move every row all the same.
  const auto earlier = [](const Drill& a, const Drill& b) { return a.day < b.day; };
  for (Pupil& p : report.pupils)
    if (!std::is_sorted(p.drills.begin(), p.drills.end(), earlier))
      std::stable_sort(p.drills.begin(), p.drills.end(), earlier);
}

void MarkFuture(ClassReport& report, int32_t today) {
  for (Pupil& p : report.pupils)
    for (Drill& d : p.drills) d.future = d.Counts() && d.day > today;
}

ClassReport ReadSources(const std::vector<Source>& sources) {
  ClassReport report;
  for (const Source& s : sources) report.folders.push_back({s.shown, FileError::None, s.login});
  Seen seen;
  std::string bytes;  // one card's bytes at a time, its room used again
  std::vector<Deferred> deferred;
  for (size_t f = 0; f < sources.size(); ++f)
    ReadFolder(report, static_cast<uint16_t>(f), sources[f].files, seen, bytes, deferred);
  for (const Deferred& d : deferred)
    ReadCard(report, d.folder, sources[d.folder].files, d.entry, *PupilOfCard(d.entry.name), seen,
             bytes, nullptr);
  FinishClass(report);
  return report;
}

ClassReport ReadClass(const std::vector<std::string>& folders,
                      const std::vector<std::string>& logins) {
  // Each folder by its full path, links resolved, so that one named twice is read once.
  std::vector<std::string> shown, shownLogins, repeated;
  for (size_t k = 0; k < folders.size(); ++k) {
    const std::string& folder = folders[k];
    std::error_code error;
    std::string path = std::filesystem::canonical(folder, error).string();
    if (error) path = folder;
    if (std::find(shown.begin(), shown.end(), path) != shown.end()) {
      repeated.push_back(folder);
    } else {
      shown.push_back(path);
      shownLogins.push_back(k < logins.size() ? logins[k] : std::string());
    }
  }
  size_t beyond = 0;
  if (shown.size() > kMostFolders) {
    beyond = shown.size() - kMostFolders;
    shown.resize(kMostFolders);
  }
  std::vector<std::unique_ptr<DiskFileSystem>> disks;
  std::vector<Source> sources;
  for (size_t k = 0; k < shown.size(); ++k) {
    disks.push_back(std::make_unique<DiskFileSystem>(shown[k]));
    sources.push_back({shown[k], *disks.back(), shownLogins[k]});
  }
  ClassReport report = ReadSources(sources);
  for (const std::string& folder : repeated)
    report.notes.push_back({Note::Kind::RepeatedFolder, 0, folder, 0, FileError::None, {}});
  if (beyond > 0)
    report.notes.push_back({Note::Kind::TooManyFolders, 0, {}, beyond, FileError::None, {}});
  return report;
}

ClassReport ReadClassPatterns(const std::vector<std::string>& patterns) {
  const FoundFolders found = FindClassFolders(patterns);
  // Each folder a pattern matched is one login's: the one its "%u" gives, else the folder's
  // own name. A pattern that matched nothing is no one's.
  std::vector<std::string> logins = found.logins;
  for (size_t k = 0; k < logins.size(); ++k)
    if (logins[k].empty() &&
        std::find(patterns.begin(), patterns.end(), found.folders[k]) == patterns.end())
      logins[k] = LastName(found.folders[k]);
  ClassReport report = ReadClass(found.folders, logins);
  for (const std::string& folder : found.linked)
    report.notes.push_back({Note::Kind::LinkedFolder, 0, folder, 0, FileError::None, {}});
  for (const std::string& folder : found.foreign)
    report.notes.push_back({Note::Kind::ForeignFolder, 0, folder, 0, FileError::None, {}});
  return report;
}

std::optional<double> SecondsPerProblem(const Drill& drill) {
  if (!drill.Scored()) return std::nullopt;
  return drill.seconds / drill.problems;
}

PupilFigures FiguresOf(const Pupil& pupil) {
  PupilFigures f;
  double percentSum = 0;
  size_t scored = 0;
  for (const Drill& d : pupil.drills) {
    if (!d.Counts()) {
      ++f.faulty;
      continue;
    }
    ++f.drills;
    if (!f.firstDay || d.day < *f.firstDay) f.firstDay = d.day;
    if (!d.future) {
      if (!f.lastDay || d.day > *f.lastDay) f.lastDay = d.day;
      f.last = &d;
    }
    if (!d.Scored()) {
      ++f.unscored;
      continue;
    }
    ++scored;
    f.problems += d.problems;
    f.correct += d.correct;
    percentSum += d.percent;
    if (!f.bestPercent || d.percent > *f.bestPercent) f.bestPercent = d.percent;
  }
  if (scored == 0) return f;
  f.meanPercent = percentSum / static_cast<double>(scored);
  double recentPercent = 0, recentSeconds = 0, recentProblems = 0;
  size_t recent = 0;
  for (auto it = pupil.drills.rbegin(); it != pupil.drills.rend() && recent < kRecent; ++it) {
    if (!it->Scored() || it->future) continue;
    ++recent;
    recentPercent += it->percent;
    recentSeconds += it->seconds;
    recentProblems += it->problems;
  }
  // Drills dated in the future only: no last 10 to speak of.
  if (recent == 0) return f;
  f.meanPercentLast10 = recentPercent / static_cast<double>(recent);
  f.secondsPerProblemLast10 = recentSeconds / recentProblems;
  return f;
}

// `sums` runs parallel to pupil.settings, so a drill's settings index leads straight to its
// totals. The result lists settings by their first counted drill, which is the oldest once
// FinishClass has run.
std::vector<SettingsFigures> FiguresBySettings(const Pupil& pupil) {
  struct Sums {
    size_t drills = 0, scored = 0, first = 0;
    double percent = 0, seconds = 0, problems = 0;
  };
  std::vector<Sums> sums(pupil.settings.size());
  for (size_t i = 0; i < pupil.drills.size(); ++i) {
    const Drill& d = pupil.drills[i];
    if (!d.Counts()) continue;
    Sums& s = sums[d.settings];
    if (s.drills++ == 0) s.first = i;
    if (!d.Scored()) continue;
    ++s.scored;
    s.percent += d.percent;
    s.seconds += d.seconds;
    s.problems += d.problems;
  }
  std::vector<size_t> order;
  for (size_t k = 0; k < sums.size(); ++k)
    if (sums[k].drills > 0) order.push_back(k);
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return sums[a].first < sums[b].first; });
  std::vector<SettingsFigures> figures;
  for (const size_t k : order) {
    SettingsFigures f{pupil.settings[k], sums[k].drills, {}, {}};
    // Settings whose drills are all unscored are still listed, with both means empty.
    if (sums[k].scored > 0) {
      f.meanPercent = sums[k].percent / static_cast<double>(sums[k].scored);
      f.secondsPerProblem = sums[k].seconds / sums[k].problems;
    }
    figures.push_back(f);
  }
  return figures;
}

}  // namespace tq::report
