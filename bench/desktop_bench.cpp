// Tallyquin's own window for the window benchmarks: the program exactly as `tallyquin` starts
// it (one QApplication with Qt's Russian translation around one DesktopHost), with the probe's ways
// of leaving, which the program itself, having no command line, does not offer.
//
// tq-bench-desktop [--exit-after-paint] [--exit-at-tick N] [--dialogs N]

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>

#include "bench/probe.h"
#include "desktop/desktop_host.h"
#include "desktop/qt_translation.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tq::bench::ProbeOptions options;
  if (!tq::bench::ParseProbeOptions(argc, argv, options, nullptr)) return 2;

  tq::desktop::InstallQtTranslation(app);
  tq::desktop::DesktopHost host;
  // firstPainted arrives queued after the paint pass, as the reference's own exit does.
  if (options.exitAfterFirstPaint)
    QObject::connect(&host.widget(), &tq::desktop::MainWidget::firstPainted, [] { _exit(0); });
  if (options.exitAtTick >= 0) {
    // The tick's own cost: Timer1 keeps ticking at rest, as the reference's empty timer does.
    host.SetTicking(tq::desktop::DesktopHost::Ticking::Always);
    tq::bench::ExitAtTick(host.timer(), options.exitAtTick);
  }
  if (options.dialogs > 0) {
    // The start button runs a drill of as many problems as the settings file in the folder
    // gives; the probe answers each dialog.
    auto* start = qobject_cast<QAbstractButton*>(host.widget().control(tq::ControlId::Command2));
    tq::bench::MeasureDialogWaits(host.widget(), *start, options.dialogs);
  }
  host.Show();
  return app.exec();
}
