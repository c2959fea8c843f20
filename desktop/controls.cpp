/*
 * Turns mouse input into click reports and paints the line and the focus ring. A label's mouse
 * click and its Press() end in the same clicked() signal. The ring gets its shape from a mask, so
 * painting it merely fills the widget. The check box shows just the value it is handed.
 */
#include "desktop/controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace tq::desktop {

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Judged before the flag is cleared; the signal goes out last, so its handler finds the label
  // already released.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}

void ClickLabel::Press() {
  if (isEnabled()) emit clicked();
}

CoreCheckBox::CoreCheckBox(QWidget* parent) : QCheckBox(parent) { setTristate(true); }

void CoreCheckBox::ShowValue(int value) {
  setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().windowText());
}

FocusFrame::FocusFrame(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void FocusFrame::Follow(QWidget* target) {
  if (!target) {
    hide();
    return;
  }
  const QRect outer = target->geometry().adjusted(-kWidth, -kWidth, kWidth, kWidth);
  if (isVisible() && geometry() == outer) return;  // the window regaining the focus
  setGeometry(outer);
  const QRect all(QPoint(0, 0), outer.size());
  // A target of 100 by 20 gives a frame of 104 by 24 with a 100 by 20 hole, so the control itself
  // stays uncovered.
  setMask(QRegion(all).subtracted(QRegion(all.adjusted(kWidth, kWidth, -kWidth, -kWidth))));
  raise();
  show();
}

void FocusFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgb(kColor));
}

}  // namespace tq::desktop
