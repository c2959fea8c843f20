/*
 * Drives a running Qt program from inside its own event loop and ends the process at a chosen
 * point. Two event filters do the work: one counts a timer's events, the other watches the whole
 * application for paints and keys and posts the keys that move the drill on. Exits go through
 * _exit, so no destructors or exit handlers run and stdio must be flushed by hand. The filters
 * never swallow an event, so the program handles all it would have handled without them.
 */
#include "bench/probe.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tq::bench {
namespace {

// Sees the timer's events before the timer does.
class TickCounter final : public QObject {
 public:
  // The timer is the parent and so owns the counter, which is why ExitAtTick can drop the pointer.
  TickCounter(QTimer& timer, int exitAtTick) : QObject(&timer), timer_(timer), last_(exitAtTick) {
    timer.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only timer events reach the increment. With last_ at 2, events 1 and 2 pass through and the
    // third exits before its timeout is emitted.
    if (watched == &timer_ && event->type() == QEvent::Timer && ++seen_ > last_) _exit(0);
    return false;
  }

 private:
  QTimer& timer_;
  int last_;
  int seen_ = 0;
};

// Rests this long after a first paint before the next key: what the paint set going (the
// window system's answers, a cursor) settles and is not counted in the next wait.
constexpr int kRestMs = 30;

void PostKey(QWidget* to, Qt::Key key) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// Cycles between two states: keyAt_ >= 0 means a key was sent and a dialog's first paint is
// awaited; -1 means a dialog is resting before its Enter.
class DialogWaits final : public QObject {
 public:
  DialogWaits(QWidget& window, QAbstractButton& start, int dialogs)
      : QObject(&window), window_(window), start_(start), dialogs_(dialogs) {
    clock_.start();
    // Filtering on the application catches dialogs that don't exist yet.
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Windows and other objects that are not widgets pass through here too.
    if (!widget) return false;
    switch (event->type()) {
      case QEvent::Paint:
        if (widget == &window_ && !windowPainted_) {
          windowPainted_ = true;
          QTimer::singleShot(10 * kRestMs, this, [this] { PostKey(&start_, Qt::Key_Space); });
        } else if (keyAt_ >= 0 && widget->isWindow() && widget != &window_ &&
                   widget != closing_.data()) {
          // The first paint of the next dialog: taken once the paint pass, its children's and
          // the flush to the screen included, has run to its end.
          const qint64 from = keyAt_;
          // Cleared at once, so further paints of the same dialog don't queue a second
          // measurement.
          keyAt_ = -1;
          QPointer<QWidget> dialog(widget);
          QMetaObject::invokeMethod(
              this, [this, from, dialog] { Painted(from, dialog); }, Qt::QueuedConnection);
        }
        break;
      case QEvent::KeyPress:
        // An unhandled key is offered to parent widgets in turn; the keyAt_ test keeps the first
        // delivery's time.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return && keyAt_ < 0 &&
            widget->window() != &window_) {
          keyAt_ = clock_.nsecsElapsed();
          // The dialog being answered may repaint while closing, and must not pass for the next
          // one.
          closing_ = widget->window();
        }
        break;
      case QEvent::KeyRelease:
        if (widget == &start_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
            keyAt_ < 0 && waits_.empty())
          keyAt_ = clock_.nsecsElapsed();
        break;
      default: break;
    }
    return false;
  }

 private:
  void Painted(qint64 from, QPointer<QWidget> dialog) {
    waits_.push_back(static_cast<double>(clock_.nsecsElapsed() - from) / 1e6);
    if (static_cast<int>(waits_.size()) >= dialogs_) {
      std::string line = "{\"waits_ms\": [";
      for (size_t i = 0; i < waits_.size(); ++i)
        line += (i ? ", " : "") + std::to_string(waits_[i]);
      line += "]}\n";
      std::fputs(line.c_str(), stdout);
      // _exit does not flush stdio, so without this a piped line would be lost.
      std::fflush(stdout);
      _exit(0);
    }
    QTimer::singleShot(kRestMs, this, [dialog] {
      if (dialog)
        PostKey(dialog->focusWidget() ? dialog->focusWidget() : dialog.data(), Qt::Key_Return);
    });
  }

  QWidget& window_;
  QAbstractButton& start_;
  int dialogs_;
  QElapsedTimer clock_;
  bool windowPainted_ = false;
  qint64 keyAt_ = -1;  // when the key that is being waited on came; -1: none
  QPointer<QWidget> closing_;
  std::vector<double> waits_;
};

}  // namespace

bool ParseProbeOptions(int argc, char** argv, ProbeOptions& options, bool* withTimer) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exit-after-paint") == 0) {
      options.exitAfterFirstPaint = true;
    } else if (std::strcmp(argv[i], "--exit-at-tick") == 0 && i + 1 < argc) {
      options.exitAtTick = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--dialogs") == 0 && i + 1 < argc) {
      options.dialogs = std::atoi(argv[++i]);
    } else if (withTimer && std::strcmp(argv[i], "--timer") == 0) {
      *withTimer = true;
    } else {
      // An option given last without its value also ends up here.
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

void ExitSoon() {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { _exit(0); }, Qt::QueuedConnection);
}

void ExitAtTick(QTimer& timer, int exitAtTick) { new TickCounter(timer, exitAtTick); }

void MeasureDialogWaits(QWidget& window, QAbstractButton& start, int dialogs) {
  new DialogWaits(window, start, dialogs);
}

}  // namespace tq::bench
