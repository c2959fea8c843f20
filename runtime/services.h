#pragma once
// The services the handlers call for everything outside the window: modal dialogs, the clock,
// the random sequence, text files by slot and counting matching files. The hosts plug in the
// parts that differ (the desktop: Qt dialogs and the real clock; the script driver: scripted
// replies, clock and draws); the rest is shared. All texts are Windows-1251.

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "runtime/file_system.h"
#include "runtime/text_files.h"

namespace tq {

// Message styles and the answer codes of ShowMessage, with the numbers the platform gave them
// (the script driver's transcripts print these).
enum class MessageStyle : int {
  Plain = 0,           // OK alone
  Critical = 16,       // critical icon, OK
  CriticalYesNo = 20,  // critical icon, Yes and No
};
enum class MessageAnswer : int { Ok = 1, Yes = 6, No = 7 };

// The title a message shows when its caller gives none.
inline constexpr const char* kApplicationTitle = "zolv";
// The window's caption and the title of the prompts and of most messages.
inline constexpr const char* kProgramTitle = "Tallyquin";

struct ScreenPoint {
  float x = 0;  // twips from the screen's left edge
  float y = 0;  // twips from the screen's top edge
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal; returns the button's code. A lone CR (code 13) in `text` starts a new line.
  // `title` is already resolved: kApplicationTitle when the caller gave none.
  virtual MessageAnswer ShowMessage(const std::string& text, MessageStyle style,
                                    const std::string& title) = 0;
  // Modal one-line prompt showing `defaultText`; the typed text, or empty on Cancel. No
  // position: the dialog's default place.
  virtual std::string AskText(const std::string& prompt, const std::string& title,
                              const std::string& defaultText,
                              std::optional<ScreenPoint> position) = 0;
  // What a screen reader should say for the next message in place of its text, which may be
  // made of symbols (a verdict's numbers). A host without a screen reader ignores it.
  virtual void SayNextMessageAs(const std::string& words) { (void)words; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t MillisecondsSinceMidnight() = 0;  // 0 to 86,399,999
  virtual std::string DateText() = 0;               // "DD-MM-YYYY" on the desktop
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual float NextRandom() = 0;  // in [0, 1)
};

// The program's own random sequence: a Mersenne twister in its standard first state, never
// seeded, so every run of the program draws the same sequence. Each draw takes the top 24 bits
// of one 32-bit output, which a float in [0, 1) holds exactly.
class StandardRandom final : public RandomSource {
 public:
  float NextRandom() override;

 private:
  std::mt19937 engine_;
};

// The local time of day and date of the machine.
class SystemClock final : public Clock {
 public:
  int64_t MillisecondsSinceMidnight() override;
  std::string DateText() override;
};

// "hh:mm:ss" of a time of day; characters 7 and 8 are the seconds.
std::string TimeTextOf(int64_t millisecondsSinceMidnight);
// "DD-MM-YYYY".
std::string DateTextOf(int year, int month, int day);

class Services {
 public:
  Services(Dialogs& dialogs, Clock& clock, RandomSource& random, FileSystem& files);

  // No title: the application title "zolv".
  MessageAnswer ShowMessage(const std::string& text, MessageStyle style,
                            const std::optional<std::string>& title = std::nullopt);
  std::string AskText(const std::string& prompt, const std::string& title,
                      const std::string& defaultText,
                      std::optional<ScreenPoint> position = std::nullopt);
  void SayNextMessageAs(const std::string& words) { dialogs_.SayNextMessageAs(words); }

  float NextRandom() { return random_.NextRandom(); }
  // The sequence and the clock themselves, for code that needs no more of the services.
  RandomSource& Random() { return random_; }
  Clock& TimeSource() { return clock_; }
  float SecondsSinceMidnight();
  std::string TimeText();
  std::string DateText() { return clock_.DateText(); }

  // The one door to the working folder: text files by slot, and through Files().Fs() the
  // file system beneath them for what is no slot's work (what stands at a name, locks, raw
  // bytes, renames that never replace).
  TextFiles& Files() { return textFiles_; }
  // How many files of the working folder match `pattern`, counted afresh. A pattern that
  // names one file is answered by that name alone, without listing the folder: a folder that
  // may be entered but not read still tells whether a card is there.
  int CountMatchingFiles(const std::string& pattern);

 private:
  Dialogs& dialogs_;
  Clock& clock_;
  RandomSource& random_;
  TextFiles textFiles_;
};

}  // namespace tq
