#pragma once
// The six practice settings as the drill reads them, by what they mean rather than by the
// control that holds them. A view, not a copy: every call reads the window's field or box
// afresh, as the pupil may change them between two drills. Limits and the settings file are
// the settings folder's business.

#include <string>

#include "form/form.h"

namespace tq {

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

 private:
  const Form& form_;
};

}  // namespace tq
