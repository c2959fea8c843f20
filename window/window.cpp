/*
 * Turns what a host reports into handler calls: a click, focus move or tick becomes a control and
 * an event kind, which Dispatch looks up in one table and runs on the shared context. Clicks and
 * tabbing move the focus through FocusTo, so leaving a field runs its limit handler. Start loads
 * the settings and places the first focus directly, with no focus-lost event.
 */
#include "window/window.h"

#include "drill/drill_run.h"
#include "settings/settings.h"
#include "window/keeper.h"
#include "window/sign_in.h"

namespace tq {

const std::array<EventBinding, 9> kEventTable = {{
    {std::nullopt, EventKind::Load, &Form_Load},                 // start-up: reads the settings
    {ControlId::Command1, EventKind::Click, &Command1_Click},    // save button
    {ControlId::Command2, EventKind::Click, &Command2_Click},    // start button: runs a drill
    {ControlId::Label3, EventKind::Click, &Label3_Click},        // "Вы:" label: signs in
    {ControlId::Label4, EventKind::Click, &Label4_Click},        // name label: signs in
    {ControlId::Text5, EventKind::LostFocus, &Text5_LostFocus},  // digits field: its limit
    {ControlId::Text6, EventKind::LostFocus, &Text6_LostFocus},  // pairs field: its limit
    {ControlId::Text7, EventKind::LostFocus, &Text7_LostFocus},  // problems field: its limit
    {ControlId::Timer1, EventKind::Tick, &Timer1_Timer},         // window keeper
}};

// card_ is built from form_, and context_ from both, so their declaration order in the class
// matters.
Window::Window(Services& services)
    : services_(services), card_(form_, services_), context_{form_, services_, card_} {}

void Window::Start() {
  Dispatch(std::nullopt, EventKind::Load);
  for (const auto& c : kLayout) {
    if (form_.CanTakeFocus(c.id)) {
      form_.PlaceFocus(c.id);
      break;
    }
  }
}

bool Window::Dispatch(std::optional<ControlId> control, EventKind event) {
  for (const auto& binding : kEventTable) {
    if (binding.control == control && binding.event == event) {
      binding.handler(context_);
      return true;
    }
  }
  return false;
}

bool Window::FocusTo(ControlId id) {
  if (!form_.CanTakeFocus(id)) return false;
  const ControlId previous = form_.Focus();
  // Clicking the control already in focus is no move, so its focus-lost handler stays quiet.
  if (previous == id) return true;
  form_.PlaceFocus(id);
  Dispatch(previous, EventKind::LostFocus);
  return true;
}

void Window::Click(ControlId id) {
  if (form_.CanTakeFocus(id)) FocusTo(id);
  // Tested after the focus move, so the click obeys the state any focus-lost handler left behind.
  if (!form_.Enabled(id) || !LayoutOf(id).visible) return;
  if (LayoutOf(id).kind == ControlKind::CheckBox) {
    // Any value but 1 becomes 1, and 1 becomes 0; no click handler is dispatched.
    form_.PupilSetsValue(id, form_.Value(id) == 1 ? 0 : 1);
    return;
  }
  Dispatch(id, EventKind::Click);
}

void Window::Tab() { FocusTo(form_.NextInTabOrder(form_.Focus())); }
void Window::BackTab() { FocusTo(form_.PreviousInTabOrder(form_.Focus())); }

void Window::PressEnter() {
  if (form_.Focus() == ControlId::Text8)
    form_.PupilTypes(ControlId::Text8, form_.Text(ControlId::Text8) + "\r\n");
}

void Window::Tick() { Dispatch(ControlId::Timer1, EventKind::Tick); }

}  // namespace tq
