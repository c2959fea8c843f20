#pragma once
// The pupil's results card NAME.xls: its format and the five operations on it. The three drill
// operations are the card hooks the drill run calls while a pupil is signed in. No row already
// on the card is ever lost to a failing disk or a crash: a whole copy of every row stays on disk
// at every moment, a copy NAME_.xls left by a crash is recovered from, never overwritten unread,
// and a finished drill whose row cannot be written is reported to the pupil once.

#include <optional>
#include <string>
#include <vector>

#include "card/answer_record.h"
#include "card/card_lock.h"
#include "runtime/services.h"
#include "form/card_hooks.h"
#include "form/form.h"

namespace tq {

class PupilCard final : public CardOperations {
 public:
  PupilCard(Form& form, Services& services);
  ~PupilCard() override;
  PupilCard(const PupilCard&) = delete;
  PupilCard& operator=(const PupilCard&) = delete;

  // Writes a card without rows, replacing whatever stood under the card's name only once the
  // new card is whole on disk. A card another program has open for a drill, or something at the
  // card's name that is not a file, is left as it is, and the result is false.
  bool CreateCard() override;
  // Whether line 2 of the card is the signature line. A card that cannot be read is not
  // judged, so a file held by another program is never replaced for it.
  bool VerifyCard() override;
  // Puts back on the card the rows of a copy NAME_.xls that a cut-off drill start left, so
  // that sign-in judges the card as it was.
  void RecoverCard() override;
  // Opens the card for the drill. When another program holds the card, the pupil is told at
  // once, before the drill's clock starts, that this drill's row will not be recorded.
  void BeginCardDrill() override;
  void AbandonCardDrill() override;
  void FinishCardDrill(const DrillRecord& record) override;
  // Kept for the record of answers beside the card, NAME.answers.csv, which the drill's closing
  // hook writes while the card is open (and so locked) for the drill.
  void KeepAnswer(const AnsweredProblem& answered) override;
  std::string WhyNotWritten() const override { return trouble_; }

  // Whether the card is open for the drill now running (between Begin and its closing hook).
  bool IsOpenForDrill() const { return open_; }

 private:
  std::string CardName() const;
  std::string CopyName() const;    // the copy an earlier drill start may have left
  std::string BesideName() const;  // a new card written whole before it takes the card's name

  // The lines of the file `name` before the first "</table>" (all when there is none, but for
  // a torn last line: no whole row, no line end); no value when it cannot be read (readError_
  // says why). `own`: a temporary of ours, never read through a link.
  std::optional<std::vector<std::string>> ReadLines(const std::string& name, bool own);
  bool WriteLines(const std::vector<std::string>& lines);  // to slot 1, every write checked

  // What the card must hold now, heading and rows, taking in a left copy.
  struct Body {
    std::vector<std::string> lines;
    bool fromCopy = false;  // the copy holds rows the card lacks
    bool copyGoes = false;  // the copy may go once the card holding `lines` is confirmed
  };
  std::optional<Body> ReadBody();

  // Rebuilds the card without its closing lines and leaves it open in slot 1, its lock held
  // until the drill's closing hook; false when the card cannot be prepared (nothing on disk is
  // then lost).
  bool OpenCardForDrill();
  void ReleaseDrillLock();
  enum class Placed { Failed, InPlace, Confirmed };  // InPlace: the folder sync failed
  // Writes `lines` as a new file beside the card, every write checked, syncs it and renames it
  // onto the card (onto nothing when `replace` is false); keeps it open in slot 1 when
  // `keepOpen`. The caller holds the card's lock.
  Placed ReplaceCard(const std::vector<std::string>& lines, bool keepOpen, bool replace);
  // Appends `tail` to the open card and closes it, or, when that fails, writes the whole card
  // anew beside it. False when the card could not be completed either way.
  bool CompleteCard(const std::vector<std::string>& tail);
  // Adds the kept answers to the record, marked with the card row `cardRow` the drill adds, or
  // as abandoned when it is 0; the card must be open for the drill.
  void WriteAnswers(size_t cardRow);
  // Keeps, for the pupil's message, why `name` stopped the card's work; false.
  bool Trouble(FileError error, const std::string& name);

  Form& form_;
  Services& services_;
  bool open_ = false;
  // The card's lock while it is open for a drill: no other program of ours rewrites it then.
  CardLock drillLock_;
  bool busyAtStart_ = false;  // the pupil was told at the start that the row goes unrecorded
  FileError lockError_ = FileError::None;  // why the last lock was not had
  std::vector<std::string> body_;          // what the open card holds: heading and rows
  std::string drillStart_;                 // the running drill's start, its identity in the record
  std::vector<RecordEntry> answers_;       // the running drill's answers, for the record
  std::optional<RecordState> record_;      // the record as this program last left it
  std::string recordPupil_;                // whose record that is
  FileError readError_ = FileError::None;
  std::string trouble_;  // a line for the pupil on why the card could not be written
};

}  // namespace tq
