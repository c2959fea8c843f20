#pragma once
// The window Form1 as the handlers see it: the window-level state they share and the port
// through which they read and set the controls, the tag, the file list and the window's
// place. The Form knows nothing of a toolkit; a host mirrors it (the desktop into widgets, the
// script driver into its transcript) through the observer, and feeds the pupil's own typing,
// ticking and dragging back in with the Pupil* and Host* calls, which notify nobody.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "form/layout.h"
#include "runtime/decimal.h"

namespace tq {

class FormObserver {
 public:
  virtual ~FormObserver() = default;
  // A handler set the text of a text field, changed or not.
  virtual void TextSet(ControlId, const std::string& /*cp1251*/) {}
  virtual void ValueSet(ControlId, int16_t) {}
  virtual void CaptionSet(ControlId, const std::string& /*cp1251*/) {}
  virtual void TagSet(const std::string& /*cp1251*/) {}
  // Only real changes of the enabled flag.
  virtual void EnabledChanged(ControlId, bool) {}
  // A handler moved the window (Left or Top set).
  virtual void Moved(float /*left*/, float /*top*/) {}
  // The keyboard focus moved to another control, by whatever cause.
  virtual void FocusChanged(ControlId) {}
};

class Form {
 public:
  Form();  // every control at its layout values, the window at 0, 0

  // Window-level state, 0 or empty at creation.
  int16_t SignedIn = 0;  // 0, or -1 while a pupil is signed in
  bool IsSignedIn() const { return SignedIn == -1; }
  std::string PupilName;
  int16_t CardMatchCount = 0;
  int16_t CorrectCount = 0;
  std::string ExpressionText;
  // The problem's value and its last term's, exact: what a pupil computes by hand.
  Decimal CorrectAnswer;
  Decimal TermValue;

  // Texts of text fields, captions of labels, buttons and check boxes (Windows-1251).
  const std::string& Text(ControlId id) const { return controls_[Index(id)].text; }
  void SetText(ControlId id, std::string text);     // by a handler
  void SetCaption(ControlId id, std::string text);  // by a handler
  const std::string& Caption(ControlId id) const { return Text(id); }

  // Check boxes: 0 clear, 1 ticked, 2 greyed.
  int16_t Value(ControlId id) const { return controls_[Index(id)].value; }
  void SetValue(ControlId id, int16_t value);  // by a handler

  bool Enabled(ControlId id) const { return controls_[Index(id)].enabled; }
  // By a handler. Disabling the control that has the focus moves the focus on in the tab order.
  void SetEnabled(ControlId id, bool enabled);

  // Whether the control can take the focus now (focusable by kind, enabled, visible).
  bool CanTakeFocus(ControlId id) const;
  ControlId Focus() const { return focus_; }
  // The next (or previous) control after `from` in the tab order that can take the focus,
  // round the order; `from` itself when no other can.
  ControlId NextInTabOrder(ControlId from) const { return StepInTabOrder(from, 1); }
  ControlId PreviousInTabOrder(ControlId from) const { return StepInTabOrder(from, -1); }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);

  // The hidden file list File1.
  const std::string& FilePattern() const { return filePattern_; }
  void SetFilePattern(std::string pattern) { filePattern_ = std::move(pattern); }

  // The window's outer place and size, and the screen's size, in twips.
  float Left() const { return left_; }
  float Top() const { return top_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void SetLeft(float left);  // by a handler: moves the window
  void SetTop(float top);
  float ScreenWidth() const { return screenWidth_; }
  float ScreenHeight() const { return screenHeight_; }

  // What the pupil and the host do; no observer hears of these.
  void PupilTypes(ControlId id, std::string text) { controls_[Index(id)].text = std::move(text); }
  void PupilSetsValue(ControlId id, int16_t value) { controls_[Index(id)].value = value; }
  void HostMoved(float left, float top) {
    left_ = left;
    top_ = top;
  }
  void HostSized(float width, float height) {
    width_ = width;
    height_ = height;
  }
  void HostScreen(float width, float height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  // Puts the focus on `id` without running anything; the window core runs the handlers.
  void PlaceFocus(ControlId id);

  // Where the window keeper's disabling moved the focus from, and to, while it slides the
  // window back: the keeper gives the focus back when it enables the controls again.
  struct DisplacedFocus {
    ControlId from, to;
  };
  std::optional<DisplacedFocus> KeeperDisplacedFocus;

  void SetObserver(FormObserver* observer) { observer_ = observer ? observer : &silent_; }

 private:
  struct ControlState {
    std::string text;
    int16_t value = 0;
    bool enabled = true;
  };
  static size_t Index(ControlId id) { return static_cast<size_t>(id); }
  ControlId StepInTabOrder(ControlId from, int step) const;

  std::array<ControlState, kControlCount> controls_;
  ControlId focus_ = ControlId::Text5;
  std::string tag_;
  std::string filePattern_;
  float left_ = 0, top_ = 0;
  float width_ = kClientWidth + 90, height_ = kClientHeight + 480;
  float screenWidth_ = 15360, screenHeight_ = 11520;
  FormObserver silent_;
  FormObserver* observer_ = &silent_;
};

}  // namespace tq
