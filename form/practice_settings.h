#pragma once
// The six practice settings as the drill reads them, by what they mean rather than by the
// control that holds them. A view, not a copy: every call reads the window's field or box
// afresh, as the pupil may change them between two drills. Limits and the settings file are
// the settings folder's business.

#include <cstdint>
#include <optional>
#include <string>

#include "form/form.h"

namespace tq {

// The settings as the pupil typed them, kept with a drill's result on the card.
struct TypedSettings {
  std::string digits;
  std::string pairs;
  std::string problems;
  int16_t minusBox = 0;               // the minus box as it stands: 0 clear, 1 ticked, 2 greyed
  std::optional<std::string> places;  // as typed when division is allowed; none otherwise
};

class PracticeSettings {
 public:
  explicit PracticeSettings(const Form& form) : form_(form) {}

  double Digits() const;    // digits in each operand
  double Pairs() const;     // terms in each problem
  double Problems() const;  // problems in a drill
  double Places() const;    // decimal places a quotient is cut to
  // A box counts as ticked at 1 only; greyed (2) is not ticked.
  bool MinusAllowed() const;
  bool DivisionAllowed() const;
  // The problem count as the pupil typed it, for the texts that show it.
  const std::string& ProblemsAsTyped() const;
  TypedSettings AsTyped() const;

 private:
  const Form& form_;
};

}  // namespace tq
