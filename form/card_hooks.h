#pragma once
// What a drill hands to the pupil's card, one record of the drill, and the operations on the
// card as the drill run and sign-in call them: RecoverCard, CreateCard and VerifyCard for sign-in,
// and the three drill hooks, which the drill calls only while a pupil is signed in. The card
// implements them.

#include <cstdint>
#include <string>

#include "form/practice_settings.h"

namespace tq {

struct DrillResult {
  int16_t correctCount = 0;
  double percent = 0;        // a whole number
  float elapsedSeconds = 0;  // not cut to tenths
};

// One finished drill as the drill ran it: the settings it asked with and what came of it.
struct DrillRecord {
  TypedSettings asked;
  DrillResult outcome;
};

class CardOperations {
 public:
  virtual ~CardOperations() = default;
  // False when no card could be made (nothing was replaced); WhyNotWritten then says why.
  virtual bool CreateCard() = 0;
  virtual bool VerifyCard() = 0;
  // Before sign-in looks at the card: what a crash left half done is put right.
  virtual void RecoverCard() = 0;
  virtual void BeginCardDrill() = 0;
  virtual void AbandonCardDrill() = 0;
  virtual void FinishCardDrill(const DrillRecord& record) = 0;
  // A line for the pupil on why the last write of the card failed; empty when it is not known.
  virtual std::string WhyNotWritten() const = 0;
};

}  // namespace tq
