#include "window/keeper.h"

#include <utility>

#include "runtime/numbers.h"

namespace tq {
namespace {

constexpr ControlId kGuarded[] = {ControlId::Command1, ControlId::Command2, ControlId::Label3,
                                  ControlId::Label4};

struct Limits {
  float right;   // the greatest Left in place
  float bottom;  // the greatest Top in place
};

// Each limit is worked out in double and rounded once to single precision.
Limits LimitsOf(const Form& form) {
  return {
      RoundToFloat(static_cast<double>(form.ScreenWidth()) - static_cast<double>(form.Width())),
      RoundToFloat(static_cast<double>(form.ScreenHeight()) - static_cast<double>(form.Height()) -
                   static_cast<double>(kKeeperBottomMargin))};
}

bool InPlace(const Form& form, const Limits& limits) {
  return !(form.Top() > limits.bottom || form.Left() > limits.right);
}

}  // namespace

// From 1250 with limit 1000, d is 250 and q is 10, giving 1239. The extra step carries the window
// over the limit, which the shrinking fraction alone would only approach.
float KeeperStep(float position, float limit) {
  const float d = position - limit;
  const float q = d / kKeeperStepDivisor;
  const float t = position - q;
  return t - kKeeperExtraStep;
}

bool KeeperAtRest(const Form& form) {
  if (!InPlace(form, LimitsOf(form))) return false;
  for (ControlId id : kGuarded)
    if (!form.Enabled(id)) return false;
  return true;
}

void Timer1_Timer(Context& context) {
  Form& form = context.form;
  const Limits limits = LimitsOf(form);
  if (InPlace(form, limits)) {
    for (ControlId id : kGuarded) form.SetEnabled(id, true);
    // The control the disabling took the focus from gets it back, unless the pupil has put
    // the focus elsewhere meanwhile.
    if (const auto displaced = std::exchange(form.KeeperDisplacedFocus, std::nullopt);
        displaced && form.Focus() == displaced->to && form.CanTakeFocus(displaced->from))
      form.PlaceFocus(displaced->from);
    return;
  }
  const ControlId focus = form.Focus();
  for (ControlId id : kGuarded) form.SetEnabled(id, false);
  if (form.Focus() != focus) form.KeeperDisplacedFocus = Form::DisplacedFocus{focus, form.Focus()};
  if (form.Left() > limits.right) form.SetLeft(KeeperStep(form.Left(), limits.right));
  if (form.Top() > limits.bottom) form.SetTop(KeeperStep(form.Top(), limits.bottom));
}

}  // namespace tq
