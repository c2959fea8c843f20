#pragma once
// The main window on the desktop: one Qt widget per control of the layout table, placed, sized
// and coloured from it. It turns the pupil's Qt events into calls on the window core and mirrors
// the Form's changes back into the widgets as the Form's observer; it holds no behaviour.

#include "desktop/qt_dialogs.h"
#include "form/form.h"
#include "window/window.h"

#include <QMetaObject>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

class QScreen;

namespace tq::desktop {

class FocusFrame;

class MainWidget final : public QWidget, public FormObserver {
  Q_OBJECT
 public:
  explicit MainWidget(Window& window);
  ~MainWidget() override;

  // The widget of a control; nullptr for the controls that show nothing (File1, Timer1).
  QWidget* control(ControlId id) const { return controls_[static_cast<size_t>(id)]; }
  // The control that a widget, or a part of one, belongs to.
  std::optional<ControlId> ControlOf(const QWidget* widget) const;
  double twipsPerPixel() const { return twipsPerPixel_; }
  // The problem the core shows in Text8, as long as the pupil has not typed over it, with its
  // words and the display's font; an empty text when it shows none. The answer prompt shows it.
  AskedProblem ShownProblem() const;
  // The ring around the control with the keyboard focus.
  const FocusFrame& focusFrame() const { return *focusFrame_; }

  // Shows every control as the Form holds it now.
  void ShowForm();
  // Tells the Form where the window's outer frame stands and how big it and the screen are.
  void ReportPlace();
  // Tells the Form the outer frame's size alone; a window manager may add its frame late,
  // without moving the window.
  void ReportFrameSize();

 signals:
  // After the first paint of the window.
  void firstPainted();
  // The window's place, its frame or the screen may have changed (a move, a resize, another
  // screen or its new size).
  void placeReported();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // What the handlers change.
  void TextSet(ControlId id, const std::string& text) override;
  void ValueSet(ControlId id, int16_t value) override;
  void CaptionSet(ControlId id, const std::string& text) override;
  void EnabledChanged(ControlId id, bool enabled) override;
  void Moved(float left, float top) override;
  void FocusChanged(ControlId id) override;

  // Makes a widget for every control of the layout, styles it and chains the tab order.
  void BuildControls();
  // The widget of one control, wired to the window core; nullptr for those that show nothing.
  QWidget* MakeControl(const ControlLayout& c);
  // Its name, focus policy, colours, accessible description, font and visibility.
  void StyleControl(QWidget& widget, const ControlLayout& c);
  // Qt's own chain, used when it must move the focus itself, in the order of the tab numbers.
  void ChainTabOrder();
  void PlaceControls();
  void ShowText(ControlId id);
  void ShowValue(ControlId id);
  void ShowFocus(ControlId id);
  void Clicked(ControlId id);
  void AppFocusChanged(QWidget* old, QWidget* now);
  void WarmGlyphs();
  void WatchScreen(QScreen* screen);
  void ScreenChanged();
  QPoint ScreenOrigin() const;
  // A length in the screen's pixels as the Form's twips.
  float ToTwips(int pixels) const { return static_cast<float>(pixels * twipsPerPixel_); }

  Window& window_;
  std::array<QWidget*, kControlCount> controls_{};
  double twipsPerPixel_;
  bool painted_ = false;
  bool watching_ = false;
  int mirroring_ = 0;  // above 0 while the Form's changes are being shown
  // How the core's next focus move came about: Tab and Shift+Tab select a field's whole text.
  Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
  std::string problem_;  // Windows-1251, as the core set it
  FocusFrame* focusFrame_ = nullptr;
  QMetaObject::Connection screenGeometry_, screenDpi_;
};

}  // namespace tq::desktop
