#pragma once
// The few Qt widgets the main window needs beyond the stock ones: a label that reports a click,
// a check box that leaves its state to the window core, the thick line Line1 and the frame
// around the control with the keyboard focus. They only report and draw; the main widget
// routes their events to the core.

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace tq::desktop {

// A label whose left-button click (press and release inside it) is reported. A disabled label
// gets no mouse events, so it reports nothing.
class ClickLabel final : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  // Reports a click, as a mouse click does, unless the label is disabled: the sign-in key and
  // a screen reader's press action.
  void Press();
  // Whether a click on the label does something, so that a screen reader offers to press it.
  void SetPressable(bool pressable) { pressable_ = pressable; }
  bool pressable() const { return pressable_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
  bool pressable_ = false;
};

// A three-state check box that never changes its own state: a click only reports clicked(),
// and the owner shows the value the core decided (0 clear, 1 ticked, 2 greyed).
class CoreCheckBox final : public QCheckBox {
  Q_OBJECT
 public:
  explicit CoreCheckBox(QWidget* parent);
  void ShowValue(int value);

 protected:
  void nextCheckState() override {}
};

// A horizontal band in the text colour: the line between the settings and the display.
class LineWidget final : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A ring drawn a little outside the control that holds the keyboard focus, the same for every
// kind of control, whatever the platform style draws (many draw none on a check box). It lies
// over its siblings but covers only the ring; the mouse passes through it.
class FocusFrame final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 2;
  static constexpr QRgb kColor = 0xFF1A5FB4;  // 5.5:1 against the window's grey

  explicit FocusFrame(QWidget* parent);
  // Stands around `target`, a child of the same parent; nullptr hides the frame.
  void Follow(QWidget* target);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tq::desktop
