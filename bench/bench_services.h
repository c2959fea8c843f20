#pragma once
// The runtime services the core benchmarks run the handlers with: dialogs that answer at once
// (OK, Yes, or the offered default text), a clock that stands still, the program's own random
// sequence, and the disk in the current folder, where the benchmark runs.

#include "runtime/services.h"
#include "form/context.h"
#include "form/form.h"

namespace tq::bench {

class AnsweringDialogs final : public Dialogs {
 public:
  MessageAnswer ShowMessage(const std::string&, MessageStyle style,
                                    const std::string&) override {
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

// The services over the current folder, and a form.
struct CoreRig {
  AnsweringDialogs dialogs;
  StillClock clock;
  StandardRandom random;
  DiskFileSystem fs;
  Services services{dialogs, clock, random, fs};
  Form form;
};

}  // namespace tq::bench
