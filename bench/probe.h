#pragma once
// What the window benchmarks need of a running Qt program, the same for Tallyquin's own window
// and for the bare reference: leave at once after the first paint has reached the screen, or
// after a chosen number of ticks of the 10 ms timer, so that an instruction count under
// callgrind covers exactly that stretch; or press the start button and answer each dialog with
// Enter, timing the pupil's wait from each key to the next dialog's first paint. Everything
// else of the program is left alone.

#include <QObject>
#include <QTimer>

class QAbstractButton;
class QWidget;

namespace tq::bench {

// The options both window benchmarks take.
struct ProbeOptions {
  bool exitAfterFirstPaint = false;
  int exitAtTick = -1;  // leave as tick number exitAtTick + 1 arrives, before it runs; -1: never
  int dialogs = 0;      // time the waits for this many dialogs, then leave; 0: none
};

// Reads --exit-after-paint, --exit-at-tick N and --dialogs N, and --timer when `withTimer` is
// given; anything else is an error (a message, and false).
bool ParseProbeOptions(int argc, char** argv, ProbeOptions& options, bool* withTimer);

// Leaves the process without tearing anything down, once the event that is being handled has
// run to its end (the paint pass and its flush to the window included).
void ExitSoon();

// Counts the timeouts of `timer` as they arrive and leaves the process at tick `exitAtTick` + 1,
// before that tick runs, so that ticks 1 to exitAtTick have run in full.
void ExitAtTick(QTimer& timer, int exitAtTick);

// Once `window` has been painted and has rested a moment, presses `start` with the space key;
// then answers every dialog that opens with Enter, a moment after its first paint. Each wait,
// from the key (its press; the start button's release, which clicks it) to the first paint of
// the next dialog, flushed to the screen, is taken on a monotonic clock. After `dialogs`
// dialogs have been painted, prints {"waits_ms": [...]} on one line and leaves the process.
void MeasureDialogWaits(QWidget& window, QAbstractButton& start, int dialogs);

}  // namespace tq::bench
