/*
 * Turns the form's fields and boxes into settings on each call, with numbers parsed from the text
 * as it stands then. AsTyped instead copies the raw texts, so a record built from it keeps its
 * values when the pupil types again.
 */
#include "form/practice_settings.h"

#include "runtime/numbers.h"

namespace tq {

double PracticeSettings::Digits() const { return ParseNumber(form_.Text(ControlId::Text5)); }
double PracticeSettings::Pairs() const { return ParseNumber(form_.Text(ControlId::Text6)); }
double PracticeSettings::Problems() const { return ParseNumber(ProblemsAsTyped()); }
double PracticeSettings::Places() const { return ParseNumber(form_.Text(ControlId::Text1)); }
bool PracticeSettings::MinusAllowed() const { return form_.Value(ControlId::Check2) == 1; }
bool PracticeSettings::DivisionAllowed() const { return form_.Value(ControlId::Check3) == 1; }
const std::string& PracticeSettings::ProblemsAsTyped() const {
  return form_.Text(ControlId::Text7);
}

TypedSettings PracticeSettings::AsTyped() const {
  TypedSettings typed{form_.Text(ControlId::Text5), form_.Text(ControlId::Text6), ProblemsAsTyped(),
                      form_.Value(ControlId::Check2), std::nullopt};
  // With the box clear or greyed, places stays empty even if Text1 holds text.
  if (DivisionAllowed()) typed.places = form_.Text(ControlId::Text1);
  return typed;
}

}  // namespace tq
