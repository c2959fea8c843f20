#pragma once
// The script driver: runs the program's own window code without a display. Dialogs, clock,
// random draws, timer ticks and the screen come from a script read line by line; every change
// a handler makes to the window is written to a transcript. Files are real, in the current
// folder.

#include <array>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/file_system.h"
#include "runtime/services.h"
#include "script/script_line.h"
#include "form/form.h"
#include "window/window.h"

namespace tq::script {

class Driver final : private Dialogs, private Clock, private RandomSource, private FormObserver {
 public:
  Driver(std::istream& in, std::ostream& out);
  ~Driver() override;

  // Runs the script to its end: 0, or 2 after a script fault.
  int Run();

 private:
  // Dialogs
  MessageAnswer ShowMessage(const std::string& text, MessageStyle style,
                            const std::string& title) override;
  std::string AskText(const std::string& prompt, const std::string& title,
                      const std::string& defaultText, std::optional<ScreenPoint> position) override;
  // Clock
  int64_t MillisecondsSinceMidnight() override { return clockMs_; }
  std::string DateText() override { return dateText_; }
  // RandomSource
  float NextRandom() override;
  // FormObserver
  void TextSet(ControlId id, const std::string& text) override;
  void ValueSet(ControlId id, int16_t value) override;
  void CaptionSet(ControlId id, const std::string& text) override;
  void TagSet(const std::string& text) override;
  void EnabledChanged(ControlId id, bool enabled) override;
  void Moved(float left, float top) override;

  enum class Reply { Text, Ok, Cancel, Yes, No };
  struct DialogReply {
    Reply kind;
    std::string text;
  };

  // Every command of the script language: its word, when it may come, and what runs it (a
  // reply answers the open dialog instead).
  enum class When { Window, AnyTime, Reply };
  struct CommandBinding {
    std::string_view word;
    When when;
    void (Driver::*run)(const Command&);  // none for a reply
    Reply reply;                          // for a reply
  };
  static const std::array<CommandBinding, 20> kCommandTable;

  void StartProgram();
  // Reads and runs commands until a reply comes (inside a dialog) or the script ends.
  std::optional<DialogReply> RunCommands(bool inDialog);

  // Window commands.
  void TypeCommand(const Command& command);
  void CheckCommand(const Command& command);
  void FocusCommand(const Command& command);
  void TabCommand(const Command& command);
  void KeyCommand(const Command& command);
  void ClickCommand(const Command& command);
  void MoveCommand(const Command& command);
  void RestartCommand(const Command& command);
  // Commands that may come at any time.
  void RandomCommand(const Command& command);
  void ClockCommand(const Command& command);
  void AdvanceCommand(const Command& command);
  void DateCommand(const Command& command);
  void ScreenCommand(const Command& command);
  void TickCommand(const Command& command);
  void StateCommand(const Command& command);

  void PrintState();
  void Line(const std::string& line);
  [[noreturn]] void Fault(const std::string& what);
  ControlId ControlArgument(const std::string& name);

  std::istream& in_;
  std::ostream& out_;
  bool firstLine_ = true;

  DiskFileSystem files_;
  int64_t clockMs_ = 10LL * 3600 * 1000;
  std::string dateText_;
  std::deque<float> queuedDraws_;
  std::unique_ptr<StandardRandom> ownRandom_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<Window> window_;
  float screenWidth_ = 15360, screenHeight_ = 11520;
  bool moved_ = false;
};

}  // namespace tq::script
