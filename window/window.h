#pragma once
// The window core: the event table that routes load, click, focus-lost and tick events to the
// handlers, start-up in its order, and the focus model (tab order, a click taking the focus
// before its handler runs, focus-lost handlers only for moves inside the window). Both hosts
// drive the program through this class; neither holds behaviour of its own.

#include <array>
#include <optional>

#include "card/pupil_card.h"
#include "form/context.h"
#include "form/form.h"
#include "runtime/services.h"

namespace tq {

enum class EventKind { Load, Click, LostFocus, Tick };

struct EventBinding {
  std::optional<ControlId> control;  // none: the window Form1 itself
  EventKind event;
  void (*handler)(Context&);
};

// Every event the program handles.
extern const std::array<EventBinding, 9> kEventTable;

class Window {
 public:
  explicit Window(Services& services);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Start-up: the controls are at their layout values from construction; runs the load
  // handler and leaves the focus in the first control of the tab order (Text5).
  void Start();

  Form& form() { return form_; }
  Context& context() { return context_; }

  // The pupil clicks a control: one that can take the focus takes it first (so a focus-lost
  // handler may run), then the click handler runs if the control is enabled. A click on a
  // check box toggles it between clear and ticked (a greyed box becomes ticked).
  void Click(ControlId id);
  // The focus moves to `id`, as a click into it does; false when it cannot take the focus.
  // The focus-lost handler of the control that loses it runs after the move.
  bool FocusTo(ControlId id);
  // Tab moves the focus to the next control of the tab order that can take it, Shift+Tab to
  // the one before.
  void Tab();
  void BackTab();
  // Enter in the problem display adds a line break; elsewhere Enter and Escape do nothing.
  void PressEnter();
  void PressEscape() {}
  void Tick();

 private:
  // Runs the handler bound to the event, if any; true when one ran.
  bool Dispatch(std::optional<ControlId> control, EventKind event);

  Services& services_;
  Form form_;
  PupilCard card_;
  Context context_;
};

}  // namespace tq
