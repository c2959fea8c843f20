#include "bench/probe.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tq::bench {
namespace {

// Sees the timer's events before the timer does.
class TickCounter final : public QObject {
 public:
  TickCounter(QTimer& timer, int exitAtTick) : QObject(&timer), timer_(timer), last_(exitAtTick) {
    timer.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &timer_ && event->type() == QEvent::Timer && ++seen_ > last_) _exit(0);
    return false;
  }

 private:
  QTimer& timer_;
  int last_;
  int seen_ = 0;
};

}  // namespace

bool ParseProbeOptions(int argc, char** argv, ProbeOptions& options, bool* withTimer) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exit-after-paint") == 0) {
      options.exitAfterFirstPaint = true;
    } else if (std::strcmp(argv[i], "--exit-at-tick") == 0 && i + 1 < argc) {
      options.exitAtTick = std::atoi(argv[++i]);
    } else if (withTimer && std::strcmp(argv[i], "--timer") == 0) {
      *withTimer = true;
    } else {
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

}  // namespace tq::bench
