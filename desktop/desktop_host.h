#pragma once
// The whole program on the desktop, apart from its QApplication: the real clock, the program's
// random sequence, the current folder, the Qt dialogs, the window core, its main widget and the
// 10 ms timer Timer1. `tallyquin` runs one; benchmarks and tests build their own.

#include "desktop/main_widget.h"
#include "desktop/qt_dialogs.h"
#include "runtime/file_system.h"
#include "runtime/services.h"
#include "window/window.h"

#include <QObject>
#include <QTimer>
#include <memory>

namespace tq::desktop {

class DesktopHost {
 public:
  DesktopHost();
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // Start-up: runs the load handler, shows the window with its outer top-left corner at the
  // screen's top-left corner, puts the focus in Text5 and starts Timer1.
  void Show();

  MainWidget& widget() { return *widget_; }
  Window& window() { return window_; }
  QTimer& timer() { return timer_; }

  // How Timer1 runs. By default it rests once a tick would change nothing (the window in place
  // and the four guarded controls enabled; the tick that moves the window into place is not
  // yet one of those, since the controls come back only at the next) and starts again at once
  // when the window moves or the screen changes: the keeper behaves as if it ticked every
  // 10 ms, and the program does not wake a hundred times a second for nothing. A benchmark of the
  // tick itself keeps it ticking; a test may tick by hand.
  enum class Ticking { RestWhenInPlace, Always, ByHand };
  void SetTicking(Ticking ticking);

 private:
  SystemClock clock_;
  StandardRandom random_;
  DiskFileSystem files_;
  QtDialogs dialogs_;
  Services services_;
  Window window_;
  std::unique_ptr<MainWidget> widget_;
  QTimer timer_;
  Ticking ticking_ = Ticking::RestWhenInPlace;
};

}  // namespace tq::desktop
