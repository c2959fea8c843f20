#include "card/pupil_card.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "card/card_format.h"
#include "card/card_messages.h"
#include "card/card_names.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

constexpr int kCardSlot = 1;  // the card being written
constexpr int kReadSlot = 2;  // a file read within one card operation

// Whether `shorter` is the start of `longer`, line by line.
bool IsPrefix(const std::vector<std::string>& shorter, const std::vector<std::string>& longer) {
  return shorter.size() <= longer.size() &&
         std::equal(shorter.begin(), shorter.end(), longer.begin());
}

// Whether `cut` is what writing `whole` leaves when it is cut off: the start of its lines,
// the last of which may itself be cut short.
bool IsCutOff(const std::vector<std::string>& cut, const std::vector<std::string>& whole) {
  if (cut.size() > whole.size()) return false;
  for (size_t i = 0; i < cut.size(); ++i) {
    if (cut[i] == whole[i]) continue;
    if (i + 1 == cut.size() && whole[i].starts_with(cut[i])) continue;
    return false;
  }
  return true;
}

// Cell 6: the places quotients are cut to, as typed, when division was allowed. A text that is
// no number as typed shows the places the drill read from it (an empty field: " 0").
std::string DivisionCell(const std::optional<std::string>& places) {
  if (!places) return "-";
  if (auto text = SignedNumberText(std::string_view(*places))) return *text;
  return SignedNumberText(ParseNumber(*places));
}

}  // namespace

PupilCard::PupilCard(Form& form, Services& services) : form_(form), services_(services) {}

PupilCard::~PupilCard() { ReleaseDrillLock(); }

void PupilCard::ReleaseDrillLock() { drillLock_.Release(); }

std::string PupilCard::CardName() const { return CardFileName(form_.PupilName); }
std::string PupilCard::CopyName() const { return CopyFileName(form_.PupilName); }
std::string PupilCard::BesideName() const { return BesideFileName(form_.PupilName); }

std::optional<std::vector<std::string>> PupilCard::ReadLines(const std::string& name, bool own) {
  TextFiles& files = services_.Files();
  readError_ =
      own ? files.OpenOwnForReading(name, kReadSlot) : files.OpenForReading(name, kReadSlot);
  if (readError_ != FileError::None) return std::nullopt;
  std::vector<std::string> lines;
  bool ended = false;
  while (auto line = files.ReadLine(kReadSlot)) {
    if (*line == kResultsEndLine) {
      ended = true;
      break;
    }
    lines.push_back(std::move(*line));
  }
  readError_ = files.SlotError(kReadSlot);
  const bool unended = files.LastLineUnended(kReadSlot);
  files.CloseFile(kReadSlot);
  if (readError_ != FileError::None) return std::nullopt;
  // A card without its results end was cut off while a drill had it open. A last line without
  // its line end that is no whole row is what a finishing write left torn before anyone was
  // told of it: it is no row, and it goes.
  if (!ended && unended && lines.size() > kCardHeadingLines && !IsWholeRow(lines.back()))
    lines.pop_back();
  return lines;
}

bool PupilCard::WriteLines(const std::vector<std::string>& lines) {
  TextFiles& files = services_.Files();
  for (const auto& line : lines)
    if (files.WriteLine(kCardSlot, line) != FileError::None) return false;
  return true;
}

bool PupilCard::CreateCard() {
  FileSystem& fs = services_.Files().Fs();
  trouble_.clear();
  const EntryKind kind = fs.Kind(CardName());
  // Not a card: never replaced.
  if (kind == EntryKind::Other) return Trouble(FileError::InTheWay, CardName());
  CardLock lock;
  // Another program has it open, or it cannot be opened: left alone.
  if (const FileError locked = lock.Take(fs, CardName()); locked != FileError::None)
    return Trouble(locked, CardName());
  return ReplaceCard(EmptyCard(form_.PupilName), false, kind != EntryKind::None) != Placed::Failed;
}

void PupilCard::RecoverCard() {
  FileSystem& fs = services_.Files().Fs();
  if (open_) return;
  const EntryKind copyKind = fs.Kind(CopyName());
  if (copyKind == EntryKind::Link) fs.Remove(CopyName());  // never ours; its target stays
  if (copyKind != EntryKind::File) return;
  const EntryKind kind = fs.Kind(CardName());
  if (kind == EntryKind::Other) return;
  CardLock lock;
  if (lock.Take(fs, CardName()) != FileError::None) return;
  const auto body = ReadBody();
  if (!body) return;
  if (body->fromCopy) {
    std::vector<std::string> lines = body->lines;
    for (auto& line : CardClosingLines()) lines.push_back(std::move(line));
    if (ReplaceCard(lines, false, kind != EntryKind::None) != Placed::Confirmed) return;
  } else if (!body->copyGoes || fs.SyncFolder() != FileError::None) {
    return;  // the copy goes only once the card's name is known to be on disk
  }
  fs.Remove(CopyName());
}

bool PupilCard::VerifyCard() {
  TextFiles& files = services_.Files();
  const FileError opened = files.OpenForReading(CardName(), kReadSlot);
  if (opened == FileError::NotFound) return false;
  if (opened != FileError::None) return true;  // cannot be read: not judged, not replaced
  std::optional<std::string> second;
  if (files.ReadLine(kReadSlot)) second = files.ReadLine(kReadSlot);
  const bool readFailed = files.SlotError(kReadSlot) != FileError::None;
  files.CloseFile(kReadSlot);
  if (readFailed) return true;
  return second && *second == kCardSignatureLine;
}

void PupilCard::BeginCardDrill() {
  // A card still open from a drill that never closed it is completed first.
  if (open_) CompleteCard(CardClosingLines());
  body_.clear();
  busyAtStart_ = false;
  answers_.clear();
  drillStart_ = services_.DateText() + " " + services_.TimeText();
  open_ = OpenCardForDrill();
  // Another program holds the card: the pupil hears it now, not after the last answer.
  if (!open_ && lockError_ == FileError::Busy) {
    busyAtStart_ = true;
    services_.ShowMessage(NotToBeRecordedMessage(form_.PupilName, trouble_), MessageStyle::Critical,
                          kProgramTitle);
  }
}

void PupilCard::KeepAnswer(const AnsweredProblem& a) {
  RecordEntry entry;
  entry.when = services_.DateText() + " " + services_.TimeText();
  entry.drill = drillStart_;
  entry.asked = a.asked;
  entry.number = a.number;
  entry.problem = a.problem;
  entry.rightValue = a.rightValue;
  entry.answer = a.answer;
  entry.right = a.right;
  entry.seconds = a.seconds;
  answers_.push_back(std::move(entry));
}

void PupilCard::WriteAnswers(size_t cardRow) {
  for (auto& entry : answers_) {
    entry.cardRow = cardRow;
    entry.end = cardRow ? DrillEnd::Finished : DrillEnd::Abandoned;
  }
  // A record that cannot be written costs the drill's answers only: the card goes on.
  // Another pupil's record is another file: what is known of this one goes with a new name.
  if (recordPupil_ != form_.PupilName) record_.reset();
  recordPupil_ = form_.PupilName;
  AddToRecord(services_.Files().Fs(), form_.PupilName, answers_, &record_);
  answers_.clear();
}

void PupilCard::AbandonCardDrill() {
  // An abandoned drill has no row. Should the closing lines not get written, the card keeps
  // every row and the next drill writes them anew.
  if (!open_) return;
  WriteAnswers(0);
  CompleteCard(CardClosingLines());
}

void PupilCard::FinishCardDrill(const DrillRecord& record) {
  // The pupil was told at the start that this row goes unrecorded.
  if (busyAtStart_) {
    busyAtStart_ = false;
    return;
  }
  // When the card could not be opened at the start, the disk may be back by now.
  if (!open_) open_ = OpenCardForDrill();
  if (!open_) {
    services_.ShowMessage(NotRecordedMessage(form_.PupilName, trouble_), MessageStyle::Critical,
                          kProgramTitle);
    return;
  }
  const std::string comment =
      services_.AskText(Cp1251("Комментарии (если надо)"), kProgramTitle, "Usual day");
  const TypedSettings& asked = record.asked;
  const DrillResult& result = record.outcome;
  const std::vector<std::string> cells = {
      services_.DateText(),
      CellText(asked.problems),
      CellText(asked.pairs),
      CellText(asked.digits),
      CharFromCode(48 + asked.minusBox),
      DivisionCell(asked.places),
      CellText(asked.problems),
      SignedNumberText(result.correctCount),
      SignedNumberText(result.percent),
      SignedNumberText(FloorOf(result.elapsedSeconds)),
      comment.empty() ? std::string("&nbsp") : CellText(comment),
  };
  // The drill's answers are on disk before its row: the row they name is on the card only
  // once they are.
  WriteAnswers(body_.size() - std::min(body_.size(), kCardHeadingLines) + 1);
  std::vector<std::string> tail = {ResultRow(cells)};
  for (auto& line : CardClosingLines()) tail.push_back(std::move(line));
  if (!CompleteCard(tail))
    services_.ShowMessage(NotRecordedMessage(form_.PupilName, trouble_), MessageStyle::Critical,
                          kProgramTitle);
}

std::optional<PupilCard::Body> PupilCard::ReadBody() {
  FileSystem& fs = services_.Files().Fs();
  std::optional<std::vector<std::string>> card;
  if (fs.Kind(CardName()) != EntryKind::None) {
    card = ReadLines(CardName(), false);
    if (!card && readError_ != FileError::NotFound) {
      Trouble(readError_, CardName());
      return std::nullopt;
    }
  }
  EntryKind copyKind = fs.Kind(CopyName());
  if (copyKind == EntryKind::Link) {
    fs.Remove(CopyName());  // never ours; its target is never read
    copyKind = EntryKind::None;
  }
  // Only a regular file can be a copy this program left; anything else there is not read.
  if (copyKind != EntryKind::File) {
    if (!card) return std::nullopt;
    return Body{std::move(*card), false, false};
  }
  // A copy left by a drill start that was cut off. It is read before anything touches it,
  // and goes only when the card holds all it holds. One that cannot be read may hold rows the
  // card lost: nothing is written until it can be read.
  auto copy = ReadLines(CopyName(), true);
  if (!copy) {
    Trouble(readError_, CopyName());
    return std::nullopt;
  }
  if (!card || (IsCutOff(*card, *copy) && !IsPrefix(*copy, *card)))
    return Body{std::move(*copy), true, true};  // the copy has rows the card lost
  // The card holds every line of the copy, and the copy may go; or each holds rows the other
  // lacks, and the copy is kept as it is while the card goes on.
  const bool copyGoes = IsPrefix(*copy, *card);
  return Body{std::move(*card), false, copyGoes};
}

bool PupilCard::OpenCardForDrill() {
  FileSystem& fs = services_.Files().Fs();
  trouble_.clear();
  lockError_ = FileError::None;
  const EntryKind kind = fs.Kind(CardName());
  if (kind == EntryKind::Other) return Trouble(FileError::InTheWay, CardName());
  // Held from before the card is read until the drill's closing hook has completed it: no
  // other program moves or rewrites it in between.
  lockError_ = drillLock_.Take(fs, CardName());
  if (lockError_ != FileError::None) return Trouble(lockError_, CardName());
  auto body = ReadBody();
  const Placed placed =
      body ? ReplaceCard(body->lines, true, kind != EntryKind::None) : Placed::Failed;
  if (placed == Placed::Failed) {
    ReleaseDrillLock();
    return false;
  }
  body_ = std::move(body->lines);
  // The copy goes only once the folder has confirmed the new card under its name; its own
  // removal need not be synced, since a copy that comes back holds nothing the card lacks.
  if (body->copyGoes && placed == Placed::Confirmed) fs.Remove(CopyName());
  return true;
}

PupilCard::Placed PupilCard::ReplaceCard(const std::vector<std::string>& lines, bool keepOpen,
                                         bool replace) {
  TextFiles& files = services_.Files();
  const std::string beside = BesideName();
  const FileError created = files.CreateForWriting(beside, kCardSlot);
  if (created != FileError::None) {
    Trouble(created, beside);  // whatever stands there is not ours and stays
    return Placed::Failed;
  }
  // Every write is checked (a short one counts as a failure) and the file synced, so the new
  // card is whole on disk before it takes the card's name.
  bool ok = WriteLines(lines) && files.SyncFile(kCardSlot) == FileError::None;
  if ((!ok || !keepOpen) && files.CloseFile(kCardSlot) != FileError::None) ok = false;
  if (ok) {
    const FileError renamed =
        replace ? files.RenameFile(beside, CardName()) : files.Fs().RenameNew(beside, CardName());
    ok = renamed == FileError::None || Trouble(renamed, CardName());
  }
  if (!ok) {
    if (files.IsOpen(kCardSlot)) files.CloseFile(kCardSlot);
    files.DeleteFile(beside);
    return Placed::Failed;
  }
  // The new card is in place; only a folder sync makes its name survive a power cut.
  return files.SyncFolder() == FileError::None ? Placed::Confirmed : Placed::InPlace;
}

bool PupilCard::CompleteCard(const std::vector<std::string>& tail) {
  TextFiles& files = services_.Files();
  std::vector<std::string> whole = std::move(body_);
  body_.clear();
  open_ = false;
  whole.insert(whole.end(), tail.begin(), tail.end());
  bool ok = WriteLines(tail) && files.SyncFile(kCardSlot) == FileError::None;
  if (files.CloseFile(kCardSlot) != FileError::None) ok = false;
  if (!ok) {
    // The open card could not be completed: the whole card is written anew beside it, under
    // the lock still held, unless something not ours has taken the card's name meanwhile.
    const EntryKind kind = services_.Files().Fs().Kind(CardName());
    ok = kind == EntryKind::Other
             ? Trouble(FileError::InTheWay, CardName())
             : ReplaceCard(whole, false, kind != EntryKind::None) == Placed::Confirmed;
  }
  ReleaseDrillLock();
  return ok;
}

bool PupilCard::Trouble(FileError error, const std::string& name) {
  if (error == FileError::Busy) trouble_ = CardBusyReason();
  if (error == FileError::InTheWay) trouble_ = InTheWayReason(name);
  return false;
}

}  // namespace tq
