#pragma once
// The runtime services the core benchmarks run the handlers with: dialogs that answer at once
// (OK, Yes, or the offered default text), a clock that stands still, the program's own random
// sequence, and the disk in the current folder, where the benchmark runs; the rig is the
// tests' own.

#include "card/pupil_card.h"
#include "runtime/services.h"
#include "tests/support/rig.h"

namespace tq::bench {

class AnsweringDialogs final : public Dialogs {
 public:
  MessageAnswer ShowMessage(const std::string&, MessageStyle style, const std::string&) override {
    return style == MessageStyle::CriticalYesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  }
  std::string AskText(const std::string&, const std::string&, const std::string& defaultText,
                      std::optional<ScreenPoint>) override {
    return defaultText;
  }
};

class StillClock final : public Clock {
 public:
  int64_t MillisecondsSinceMidnight() override { return 10LL * 3600 * 1000; }
  std::string DateText() override { return "01-09-2025"; }
};

// The dialogs, clock and draws of the benchmarks' services.
struct AnsweringPorts {
  AnsweringDialogs dialogs;
  StillClock clock;
  StandardRandom random;
};

// The tests' rig with a pupil's card over the current folder, and these services.
using CoreRig = test::Rig<test::WorkingFolder, PupilCard, AnsweringPorts>;

}  // namespace tq::bench
