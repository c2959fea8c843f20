#include "window/keeper.h"

#include "runtime/numbers.h"

namespace tq {
namespace {
constexpr ControlId kGuarded[] = {ControlId::Command1, ControlId::Command2, ControlId::Label3,
                                  ControlId::Label4};
}

float KeeperStep(float position, float limit) {
  const float d = position - limit;
  const float q = d / kKeeperStepDivisor;
  const float t = position - q;
  return t - kKeeperExtraStep;
}

void Timer1_Timer(Context& context) {
  Form& form = context.form;
  // Each limit is worked out in double and rounded once to single precision.
  const float rightLimit =
      RoundToFloat(static_cast<double>(form.ScreenWidth()) - static_cast<double>(form.Width()));
  const float bottomLimit =
      RoundToFloat(static_cast<double>(form.ScreenHeight()) - static_cast<double>(form.Height()) -
                   static_cast<double>(kKeeperBottomMargin));

  const bool outOfPlace = form.Top() > bottomLimit || form.Left() > rightLimit;
  if (!outOfPlace) {
    for (ControlId id : kGuarded) form.SetEnabled(id, true);
    return;
  }
  for (ControlId id : kGuarded) form.SetEnabled(id, false);
  if (form.Left() > rightLimit) form.SetLeft(KeeperStep(form.Left(), rightLimit));
  if (form.Top() > bottomLimit) form.SetTop(KeeperStep(form.Top(), bottomLimit));
}

}  // namespace tq
