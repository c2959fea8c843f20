#include "report/class_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "report/in_order.h"
#include "report/report_text.h"
#include "runtime/numbers.h"

namespace tq::report {
namespace {

constexpr size_t kRecent = 10;

// A cell's number as a float, at once for the values a card holds and through RoundToFloat for
// the rest (beyond the float's range, or not a number).
float ToFloat(double value) {
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value)
                                                               : RoundToFloat(value);
}

Pupil& PupilNamed(ClassReport& report, const std::string& name) {
  for (Pupil& p : report.pupils)
    if (p.name == name) return p;
  report.pupils.push_back(Pupil{name, {}, {}, {}});
  return report.pupils.back();
}

StrangeCard::Reason ReasonOf(CardProblem problem) {
  switch (problem) {
    case CardProblem::NotAFile: return StrangeCard::Reason::NotAFile;
    case CardProblem::TooLarge: return StrangeCard::Reason::TooLarge;
    default: return StrangeCard::Reason::Unreadable;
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

CardPart ReadCardPart(uint16_t folder, std::string_view bytes) {
  CardPart part;
  const CardText card = ReadCardText(bytes);
  part.signatureLine = card.signatureLine;
  part.resultsEnd = card.resultsEnd;
  part.size = bytes.size();
  if (!card.signatureLine) return part;
  part.drills.reserve(card.rowLines.size());
  // Room for the texts at once (a comment is a small part of its row), so that they are not
  // copied as they grow; room not written takes no memory.
  part.texts.reserve(bytes.size() / 4);
  // A row whose date does not read keeps its place after the row before it.
  int32_t place = std::numeric_limits<int32_t>::min();
  std::string comment;  // one row's comment as typed, its room used again
  for (const std::string_view line : card.rowLines) {
    const DrillRow row = ReadDrillRow(line);
    Drill d;
    d.folder = folder;
    d.fault = row.fault;
    d.faultCell = row.faultCell;
    d.dated = row.dated;
    d.day = row.dated ? row.day : place;
    place = d.day;
    d.textOffset = static_cast<uint32_t>(part.texts.size());
    if (row.fault == RowFault::None) {
      d.minus = row.minus;
      d.hasPlaces = row.places.has_value();
      d.places = ToFloat(row.places.value_or(0));
      d.problems = ToFloat(row.problems);
      d.pairs = ToFloat(row.pairs);
      d.digits = ToFloat(row.digits);
      d.correct = ToFloat(row.correct);
      d.percent = ToFloat(row.percent);
      d.pastMidnight = row.seconds < 0;
      d.seconds = ToFloat(DrillSeconds(row.seconds));
      if (row.comment.find('&') == std::string_view::npos) {  // as typed already
        AppendUtf8(part.texts, row.comment);
      } else {
        comment.clear();
        AppendCommentFromCell(comment, row.comment);
        AppendUtf8(part.texts, comment);
      }
    } else {
      AppendUtf8(part.texts, line);
    }
    d.textLength = static_cast<uint32_t>(part.texts.size() - d.textOffset);
    part.drills.push_back(d);
  }
  return part;
}

void AddCardPart(ClassReport& report, uint16_t folder, const std::string& pupil,
                 const std::string& fileName, CardPart part) {
  if (!part.signatureLine) {
    report.strange.push_back({folder, fileName, StrangeCard::Reason::NoSignature, part.size, 0});
    return;
  }
  if (!part.resultsEnd) report.openCards.push_back(report.folders[folder].shown + "/" + fileName);
  Pupil& p = PupilNamed(report, pupil);
  if (std::find(p.folders.begin(), p.folders.end(), folder) == p.folders.end())
    p.folders.push_back(folder);
  if (p.drills.empty()) {
    p.drills = std::move(part.drills);
    p.texts = std::move(part.texts);
    return;
  }
  const auto shift = static_cast<uint32_t>(p.texts.size());
  p.texts += part.texts;
  for (Drill& d : part.drills) d.textOffset += shift;
  p.drills.insert(p.drills.end(), part.drills.begin(), part.drills.end());
}

void AddCardBytes(ClassReport& report, uint16_t folder, const std::string& pupil,
                  const std::string& fileName, std::string_view bytes) {
  AddCardPart(report, folder, pupil, fileName, ReadCardPart(folder, bytes));
}

void FinishClass(ClassReport& report) {
  std::sort(report.pupils.begin(), report.pupils.end(),
            [](const Pupil& a, const Pupil& b) { return a.name < b.name; });
  // Oldest first; rows of one day keep the order of the folders and of the card.
  for (Pupil& p : report.pupils)
    if (!std::is_sorted(p.drills.begin(), p.drills.end(),
                        [](const Drill& a, const Drill& b) { return a.day < b.day; }))
      std::stable_sort(p.drills.begin(), p.drills.end(),
                       [](const Drill& a, const Drill& b) { return a.day < b.day; });
}

ClassReport ReadClass(const std::vector<std::string>& folders) {
  ClassReport report;
  struct Job {
    uint16_t folder;
    FoundCard card;
  };
  std::vector<Job> jobs;
  for (size_t f = 0; f < folders.size(); ++f) {
    const auto folder = static_cast<uint16_t>(f);
    FolderListing listing = ListFolder(folders[f]);
    char* resolved = ::realpath(folders[f].c_str(), nullptr);
    report.folders.push_back({folders[f], resolved ? std::string(resolved) : folders[f],
                              listing.readable, listing.error});
    std::free(resolved);
    for (FoundCard& card : listing.cards) jobs.push_back({folder, std::move(card)});
    for (const std::string& copy : listing.leftOverCopies)
      report.leftOverCopies.push_back({folder, copy});
  }
  // Cards are read and parsed several at a time, and added in the order of the listing.
  const size_t threads = ReportThreads();
  std::vector<CardPart> parts(jobs.size());
  std::vector<std::string> buffers(threads);
  uint64_t largest = 0;
  for (const Job& job : jobs)
    if (job.card.problem == CardProblem::None) largest = std::max(largest, job.card.size);
  for (std::string& b : buffers) b.reserve(static_cast<size_t>(largest) + 1);
  InOrder(
      jobs.size(), threads,
      [&](size_t i) {
        std::string& bytes = buffers[i % threads];
        if (ReadCard(folders[jobs[i].folder], jobs[i].card, bytes))
          parts[i] = ReadCardPart(jobs[i].folder, bytes);
      },
      [&](size_t i) {
        const Job& job = jobs[i];
        if (job.card.problem != CardProblem::None)
          report.strange.push_back({job.folder, job.card.fileName, ReasonOf(job.card.problem),
                                    job.card.size, job.card.error});
        else
          AddCardPart(report, job.folder, job.card.pupil, job.card.fileName, std::move(parts[i]));
        parts[i] = CardPart{};
      });
  FinishClass(report);
  return report;
}

std::vector<DrillRun> DrillRuns(const ClassReport& report, size_t drills) {
  drills = std::max<size_t>(drills, 1);
  std::vector<DrillRun> runs;
  for (size_t i = 0; i < report.pupils.size(); ++i) {
    const size_t n = report.pupils[i].drills.size();
    size_t begin = 0;
    do {
      runs.push_back({i, begin, std::min(begin + drills, n)});
      begin += drills;
    } while (begin < n);
  }
  return runs;
}

std::optional<double> SecondsPerProblem(const Drill& drill) {
  if (!drill.Counts() || !(drill.problems > 0)) return std::nullopt;
  const double perProblem = static_cast<double>(drill.seconds) / drill.problems;
  if (!std::isfinite(perProblem)) return std::nullopt;  // a card changed by hand
  return perProblem;
}

PupilFigures FiguresOf(const Pupil& pupil) {
  PupilFigures f;
  double percentSum = 0;
  for (const Drill& d : pupil.drills) {
    if (!d.Counts()) {
      ++f.faulty;
      continue;
    }
    ++f.drills;
    if (!f.firstDay || d.day < *f.firstDay) f.firstDay = d.day;
    if (!f.lastDay || d.day > *f.lastDay) f.lastDay = d.day;
    f.problems += d.problems;
    f.correct += d.correct;
    percentSum += d.percent;
    if (!f.bestPercent || d.percent > *f.bestPercent) f.bestPercent = d.percent;
    f.last = &d;
  }
  if (f.drills == 0) return f;
  f.meanPercent = percentSum / static_cast<double>(f.drills);
  double recentPercent = 0, recentSeconds = 0, recentProblems = 0;
  size_t recent = 0, timed = 0;
  for (auto it = pupil.drills.rbegin(); it != pupil.drills.rend() && recent < kRecent; ++it) {
    if (!it->Counts()) continue;
    ++recent;
    recentPercent += it->percent;
    if (it->problems > 0) {
      ++timed;
      recentSeconds += it->seconds;
      recentProblems += it->problems;
    }
  }
  f.meanPercentLast10 = recentPercent / static_cast<double>(recent);
  if (timed > 0) f.secondsPerProblemLast10 = recentSeconds / recentProblems;
  return f;
}

}  // namespace tq::report
