/*
 * Keeps the window's state in one array indexed by control id and tells the observer of what
 * handlers change. Setters store first and notify after, so an observer that reads the form back
 * sees the new state. Until a host sets an observer, a silent one takes the calls.
 */
#include "form/form.h"

#include "runtime/codes.h"

namespace tq {

Form::Form() : tag_(kInitialTag), filePattern_(kInitialFilePattern) {
  for (const auto& c : kLayout) {
    auto& state = controls_[Index(c.id)];
    state.text = Cp1251(c.text);
    state.enabled = c.enabled;
  }
}

void Form::SetText(ControlId id, std::string text) {
  controls_[Index(id)].text = std::move(text);
  observer_->TextSet(id, controls_[Index(id)].text);
}

void Form::SetCaption(ControlId id, std::string text) {
  controls_[Index(id)].text = std::move(text);
  observer_->CaptionSet(id, controls_[Index(id)].text);
}

void Form::SetValue(ControlId id, int16_t value) {
  controls_[Index(id)].value = value;
  observer_->ValueSet(id, value);
}

void Form::SetEnabled(ControlId id, bool enabled) {
  auto& state = controls_[Index(id)];
  if (state.enabled == enabled) return;
  state.enabled = enabled;
  observer_->EnabledChanged(id, enabled);
  // The flag is already cleared here, so the search skips this control. If no other can take the
  // focus, the search returns `id` and PlaceFocus does nothing.
  if (!enabled && focus_ == id) PlaceFocus(NextInTabOrder(id));
}

bool Form::CanTakeFocus(ControlId id) const { return IsFocusable(id) && Enabled(id); }

ControlId Form::StepInTabOrder(ControlId from, int step) const {
  // The layout's rows stand in tab order, so the order is the rows', round and round.
  const int count = static_cast<int>(kLayout.size());
  int row = static_cast<int>(Index(from));
  for (int i = 1; i < count; ++i) {
    // Adding count keeps the remainder non-negative when stepping back from row 0: (0 - 1 + 20) %
    // 20 = 19. Forward from Check3, row 13, the tenth step gives 23 % 20 = 3, Text5.
    row = (row + step + count) % count;
    const ControlId id = kLayout[static_cast<size_t>(row)].id;
    if (CanTakeFocus(id)) return id;
  }
  return from;
}

void Form::SetTag(std::string tag) {
  tag_ = std::move(tag);
  observer_->TagSet(tag_);
}

void Form::SetLeft(float left) {
  left_ = left;
  observer_->Moved(left_, top_);
}

void Form::SetTop(float top) {
  top_ = top;
  observer_->Moved(left_, top_);
}

void Form::PlaceFocus(ControlId id) {
  if (focus_ == id) return;
  focus_ = id;
  observer_->FocusChanged(id);
}

}  // namespace tq
