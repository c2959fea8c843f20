#pragma once
// The few Qt widgets the main window needs beyond the stock ones: a label that reports a click,
// a check box that leaves its state to the window core, and the thick line Line1. They only
// report and draw; the main widget routes their events to the core.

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

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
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

}  // namespace tq::desktop
