#pragma once
// The pupil's results card NAME.xls: its format and the five operations on it. The three drill
// operations are the card hooks the drill run calls while a pupil is signed in. No row already
// on the card is ever lost to a failing disk or a crash: a whole copy of every row stays on disk
// at every moment, a copy NAME_.xls left by a crash is recovered from, never overwritten unread,
// and a finished drill whose row cannot be written is reported to the pupil once.

#include <optional>
#include <string>
#include <vector>

#include "runtime/services.h"
#include "form/card_hooks.h"
#include "form/form.h"

namespace tq {

class PupilCard final : public CardOperations {
 public:
  PupilCard(Form& form, Services& services);

  // Writes a card without rows, replacing whatever stood under the card's name only once the
  // new card is whole on disk.
  void CreateCard() override;
  // Whether line 2 of the card is the signature line. A card that cannot be read is not
  // judged, so a file held by another program is never replaced for it.
  bool VerifyCard() override;
  void BeginCardDrill() override;
  void AbandonCardDrill() override;
  void FinishCardDrill(const DrillResult& result) override;

  // Whether the card is open for the drill now running (between Begin and its closing hook).
  bool IsOpenForDrill() const { return open_; }

 private:
  std::string CardName() const;
  std::string CopyName() const;    // the temporary copy while a drill begins
  std::string BesideName() const;  // a new card written whole before it takes the card's name

  // The lines of the file `name`, or when `toResultsEnd` those before the first "</table>" (all
  // lines when there is none); no value when the file cannot be read.
  std::optional<std::vector<std::string>> ReadLines(const std::string& name, bool toResultsEnd);
  bool WriteLines(const std::vector<std::string>& lines);  // to slot 1, every write checked

  // Rebuilds the card without its closing lines and leaves it open in slot 1; false when the
  // card cannot be prepared (nothing on disk is then lost, and a copy may be left).
  bool OpenCardForDrill();
  // The card is rebuilt from the copy NAME_.xls, which holds every row.
  bool RebuildFromCopy();
  // Puts the copy back under the card's name after a failed rebuild.
  void RestoreCopy();
  // Writes `lines` under the beside name, every write checked, syncs them and renames the file
  // onto the card; keeps it open in slot 1 when `keepOpen`. False when any step fails.
  bool ReplaceCard(const std::vector<std::string>& lines, bool keepOpen);
  // Appends `tail` to the open card and closes it, or, when that fails, writes the whole card
  // anew beside it. False when the card could not be completed either way.
  bool CompleteCard(const std::vector<std::string>& tail);

  Form& form_;
  Services& services_;
  bool open_ = false;
  std::vector<std::string> body_;  // what the open card holds: heading and rows
};

}  // namespace tq
