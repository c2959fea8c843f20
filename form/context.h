#pragma once
// What every handler reaches: the window, the runtime services and the pupil's card hooks.
// Handlers are free functions `void Name(Context&)`, named after the control and the event.

#include "runtime/services.h"
#include "form/card_hooks.h"
#include "form/form.h"

namespace tq {

struct Context {
  Form& form;
  Services& services;
  CardOperations& card;
};

}  // namespace tq
