/*
 * Wires the window core, its widget and the timer together and starts them. Each timeout ticks the
 * core and may stop the timer; a place report from the widget starts it again. Show runs the load
 * handler before the widget appears, then gives the keyboard focus to the control the form names.
 */
#include "desktop/desktop_host.h"

#include "window/keeper.h"

#include <QLineEdit>
#include <QScreen>

namespace tq::desktop {

DesktopHost::DesktopHost()
    : services_(dialogs_, clock_, random_, files_),
      window_(services_),
      widget_(std::make_unique<MainWidget>(window_)) {
  dialogs_.SetParent(widget_.get());
  dialogs_.SetProblemSource([this] { return widget_->ShownProblem(); });
  timer_.setInterval(kTimerIntervalMs);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, widget_.get(), [this] {
    widget_->ReportFrameSize();
    window_.Tick();
    if (ticking_ == Ticking::RestWhenInPlace && KeeperAtRest(window_.form())) timer_.stop();
  });
  QObject::connect(widget_.get(), &MainWidget::placeReported, widget_.get(), [this] {
    // A running timer is left alone: start() would begin its interval anew, and a stream of moves
    // could hold off the tick.
    if (ticking_ != Ticking::ByHand && !timer_.isActive()) timer_.start();
  });
}

DesktopHost::~DesktopHost() { timer_.stop(); }

void DesktopHost::SetTicking(Ticking ticking) {
  ticking_ = ticking;
  if (ticking_ == Ticking::ByHand)
    timer_.stop();
  else if (!timer_.isActive() && widget_->isVisible())
    timer_.start();
}

void DesktopHost::Show() {
  widget_->ReportPlace();  // the screen's size, before the load handler may look
  window_.Start();
  widget_->move(widget_->screen()->geometry().topLeft());
  widget_->show();
  // The title bar and borders may be known only once the window is shown, so the place is reported
  // again.
  widget_->ReportPlace();
  widget_->activateWindow();
  if (QWidget* focus = widget_->control(window_.form().Focus())) {
    focus->setFocus();
    // The first field's text selected, as Tab leaves it: a digit typed replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
  }
  timer_.start();
}

}  // namespace tq::desktop
