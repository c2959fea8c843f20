#include "card/pupil_card.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "card/card_format.h"
#include "card/card_messages.h"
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

// Cell 6: the places quotients are cut to, as typed in Text1, when division is ticked. A text
// that is no number as typed shows the places the drill read from it (an empty field: " 0").
std::string DivisionCell(const Form& form) {
  if (form.Value(ControlId::Check3) != 1) return "-";
  const std::string& typed = form.Text(ControlId::Text1);
  if (auto text = SignedNumberText(std::string_view(typed))) return *text;
  return SignedNumberText(ParseNumber(typed));
}

}  // namespace

PupilCard::PupilCard(Form& form, Services& services) : form_(form), services_(services) {}

std::string PupilCard::CardName() const { return form_.PupilName + ".xls"; }
std::string PupilCard::CopyName() const { return form_.PupilName + "_.xls"; }
std::string PupilCard::BesideName() const { return form_.PupilName + ".xls.new"; }

std::optional<std::vector<std::string>> PupilCard::ReadLines(const std::string& name,
                                                             bool toResultsEnd) {
  TextFiles& files = services_.Files();
  if (files.OpenForReading(name, kReadSlot) != FileError::None) return std::nullopt;
  std::vector<std::string> lines;
  while (auto line = files.ReadLine(kReadSlot)) {
    if (toResultsEnd && *line == kResultsEndLine) break;
    lines.push_back(std::move(*line));
  }
  const bool whole = files.SlotError(kReadSlot) == FileError::None;
  files.CloseFile(kReadSlot);
  if (!whole) return std::nullopt;
  return lines;
}

bool PupilCard::WriteLines(const std::vector<std::string>& lines) {
  TextFiles& files = services_.Files();
  for (const auto& line : lines)
    if (files.WriteLine(kCardSlot, line) != FileError::None) return false;
  return true;
}

void PupilCard::CreateCard() { ReplaceCard(EmptyCard(form_.PupilName), false); }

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
  open_ = OpenCardForDrill();
}

void PupilCard::AbandonCardDrill() {
  // An abandoned drill has no row. Should the closing lines not get written, the card keeps
  // every row and the next drill writes them anew.
  if (open_) CompleteCard(CardClosingLines());
}

void PupilCard::FinishCardDrill(const DrillResult& result) {
  // When the card could not be opened at the start, the disk may be back by now.
  if (!open_) open_ = OpenCardForDrill();
  if (!open_) {
    services_.ShowMessage(NotRecordedMessage(form_.PupilName), MessageStyle::Critical, kProgramTitle);
    return;
  }
  const std::string comment =
      services_.AskText(Cp1251("Комментарии (если надо)"), kProgramTitle, "Usual day");
  const std::vector<std::string> cells = {
      services_.DateText(),
      CellText(form_.Text(ControlId::Text7)),
      CellText(form_.Text(ControlId::Text6)),
      CellText(form_.Text(ControlId::Text5)),
      CharFromCode(48 + form_.Value(ControlId::Check2)),
      DivisionCell(form_),
      CellText(form_.Text(ControlId::Text7)),
      SignedNumberText(result.correctCount),
      SignedNumberText(result.percent),
      SignedNumberText(FloorOf(result.elapsedSeconds)),
      comment.empty() ? std::string("&nbsp") : CellText(comment),
  };
  std::vector<std::string> tail = {ResultRow(cells)};
  for (auto& line : CardClosingLines()) tail.push_back(std::move(line));
  if (!CompleteCard(tail))
    services_.ShowMessage(NotRecordedMessage(form_.PupilName), MessageStyle::Critical, kProgramTitle);
}

bool PupilCard::OpenCardForDrill() {
  FileSystem& fs = services_.Fs();
  if (fs.Exists(CopyName())) {
    // A copy left by a drill that was cut off while it began. It is read before anything
    // touches it, and goes only when the card holds all it holds.
    const auto copy = ReadLines(CopyName(), true);
    std::optional<std::vector<std::string>> card;
    if (fs.Exists(CardName())) {
      card = ReadLines(CardName(), true);
      if (!card) return false;
    }
    // A copy that cannot be read may hold rows the card lost: nothing is written until it
    // can be read.
    if (!copy) return false;
    if (!card || (IsCutOff(*card, *copy) && !IsPrefix(*copy, *card)))
      return RebuildFromCopy();  // the copy has rows the card lost: it is the card now
    if (!IsPrefix(*copy, *card)) {
      // Rows on both sides that the other lacks: the copy is kept as it is, and the card takes
      // its new form beside it instead.
      if (!ReplaceCard(*card, true)) return false;
      body_ = *card;
      return true;
    }
    // The card holds every line of the copy: the rename below may replace it.
  }
  if (services_.Files().RenameFile(CardName(), CopyName()) != FileError::None) return false;
  return RebuildFromCopy();
}

bool PupilCard::RebuildFromCopy() {
  TextFiles& files = services_.Files();
  auto body = ReadLines(CopyName(), true);
  if (!body || files.OpenForWriting(CardName(), kCardSlot) != FileError::None) {
    RestoreCopy();
    return false;
  }
  // Every write is checked (a short one counts as a failure) and the card synced, so the new
  // card is whole on disk before anything else happens.
  if (!WriteLines(*body) || files.SyncFile(kCardSlot) != FileError::None) {
    files.CloseFile(kCardSlot);
    RestoreCopy();
    return false;
  }
  body_ = std::move(*body);
  // One folder sync makes both the rename and the new card's name durable; only then may the
  // copy go. Its removal need not be synced: a copy that comes back after a power cut holds
  // nothing the card lacks, and the next drill replaces it.
  if (files.SyncFolder() == FileError::None) files.DeleteFile(CopyName());
  return true;
}

void PupilCard::RestoreCopy() {
  TextFiles& files = services_.Files();
  if (files.RenameFile(CopyName(), CardName()) == FileError::None) files.SyncFolder();
}

bool PupilCard::ReplaceCard(const std::vector<std::string>& lines, bool keepOpen) {
  TextFiles& files = services_.Files();
  const std::string beside = BesideName();
  bool ok = files.OpenForWriting(beside, kCardSlot) == FileError::None;
  if (ok) {
    ok = WriteLines(lines) && files.SyncFile(kCardSlot) == FileError::None;
    if ((!ok || !keepOpen) && files.CloseFile(kCardSlot) != FileError::None) ok = false;
    ok = ok && files.RenameFile(beside, CardName()) == FileError::None;
  }
  if (!ok) {
    if (files.IsOpen(kCardSlot)) files.CloseFile(kCardSlot);
    files.DeleteFile(beside);
    return false;
  }
  if (files.SyncFolder() != FileError::None) {
    // The new card is in place, but its name may not survive a power cut.
    if (files.IsOpen(kCardSlot)) files.CloseFile(kCardSlot);
    return false;
  }
  return true;
}

bool PupilCard::CompleteCard(const std::vector<std::string>& tail) {
  TextFiles& files = services_.Files();
  std::vector<std::string> whole = std::move(body_);
  body_.clear();
  open_ = false;
  whole.insert(whole.end(), tail.begin(), tail.end());
  bool ok = WriteLines(tail) && files.SyncFile(kCardSlot) == FileError::None;
  if (files.CloseFile(kCardSlot) != FileError::None) ok = false;
  if (ok) return true;
  // The open card could not be completed: the whole card is written anew beside it.
  return ReplaceCard(whole, false);
}

}  // namespace tq
