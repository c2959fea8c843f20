/*
 * Supplies the real clock and random source, formats times and dates, and forwards the handlers'
 * calls to whatever parts the host plugged in. Services keeps references to the dialogs, clock and
 * random source, so these must outlive it. Time texts start from a count of milliseconds since
 * midnight, whichever clock gave it, so a scripted clock and the machine's clock are formatted
 * alike.
 */
#include "runtime/services.h"

#include <chrono>
#include <ctime>

namespace tq {

// The largest output shifts down to 16777215, which gives 1 - 2^-24, still below 1. Scaling all 32
// bits instead could round up to 1.0f.
float StandardRandom::NextRandom() { return static_cast<float>(engine_() >> 8) * 0x1p-24f; }

int64_t SystemClock::MillisecondsSinceMidnight() {
  using namespace std::chrono;
  // One reading feeds both the whole seconds and the milliseconds; two readings could fall on
  // either side of a second's turn.
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000LL + ms;
}

std::string SystemClock::DateText() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return DateTextOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

namespace {
void AppendTwoDigits(std::string& out, int64_t value) {
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}
}  // namespace

std::string TimeTextOf(int64_t ms) {
  // The milliseconds are cut off, not rounded: 3,723,999 gives 3723 seconds and "01:02:03".
  const int64_t seconds = ms / 1000;
  std::string out;
  AppendTwoDigits(out, seconds / 3600 % 24);
  out.push_back(':');
  AppendTwoDigits(out, seconds / 60 % 60);
  out.push_back(':');
  AppendTwoDigits(out, seconds % 60);
  return out;
}

std::string DateTextOf(int year, int month, int day) {
  std::string out;
  AppendTwoDigits(out, day);
  out.push_back('-');
  AppendTwoDigits(out, month);
  out.push_back('-');
  out += std::to_string(year);
  return out;
}

Services::Services(Dialogs& dialogs, Clock& clock, RandomSource& random, FileSystem& files)
    : dialogs_(dialogs), clock_(clock), random_(random), textFiles_(files) {}

MessageAnswer Services::ShowMessage(const std::string& text, MessageStyle style,
                                    const std::optional<std::string>& title) {
  return dialogs_.ShowMessage(text, style, title ? *title : std::string(kApplicationTitle));
}

std::string Services::AskText(const std::string& prompt, const std::string& title,
                              const std::string& defaultText, std::optional<ScreenPoint> position) {
  return dialogs_.AskText(prompt, title, defaultText, position);
}

float Services::SecondsSinceMidnight() {
  // Divided as a double and narrowed last; after 65,536 seconds a float moves in steps of 1/128
  // second.
  return static_cast<float>(static_cast<double>(clock_.MillisecondsSinceMidnight()) / 1000.0);
}

std::string Services::TimeText() { return TimeTextOf(clock_.MillisecondsSinceMidnight()); }

int Services::CountMatchingFiles(const std::string& pattern) {
  FileSystem& fs = textFiles_.Fs();
  if (pattern.find_first_of("*?;") == std::string::npos) {
    switch (fs.Kind(pattern)) {
      case EntryKind::File: return 1;
      case EntryKind::Other:
      case EntryKind::None: return 0;
      case EntryKind::Link: break;
    }
    // A link counts when it leads to a regular file, or when where it leads cannot be told:
    // a file that is there is never taken for none.
    const auto opened = fs.OpenRead(pattern);
    // Opened just to learn the outcome, so the handle is given back at once.
    if (opened.error == FileError::None) fs.Close(opened.handle);
    return opened.error == FileError::NotFound || opened.error == FileError::InTheWay ? 0 : 1;
  }
  int count = 0;
  for (const auto& name : RegularFiles(fs))
    if (MatchesPattern(name, pattern)) ++count;
  return count;
}

}  // namespace tq
