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

// One answered problem of a drill, as the drill asked and judged it: what the pupil's record
// of answers keeps beside the card.
struct AnsweredProblem {
  TypedSettings asked;
  int number = 0;          // the problem's number in the drill, from 1
  std::string problem;     // its text as shown
  std::string rightValue;  // the exact value, every digit, "." as the point
  std::string answer;      // as typed
  bool right = false;
  float seconds = 0;  // from the first prompt of the problem to the answer taken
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
  // Each answer of a drill that began the card, before the drill's closing hook; kept for the
  // record of answers. Nothing to keep where no pupil's folder is written.
  virtual void KeepAnswer(const AnsweredProblem& answered) { (void)answered; }
  // A line for the pupil on why the last write of the card failed; empty when it is not known.
  virtual std::string WhyNotWritten() const = 0;
};

}  // namespace tq
