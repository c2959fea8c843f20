#pragma once
// Test doubles of the runtime's ports: dialogs that record what opened and answer from a
// queue, a clock that stands still, draws from a queue, and a card that records the calls.
// tests/support/rig.h puts them together with a file system, the services and a form.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/codes.h"
#include "runtime/services.h"
#include "form/context.h"
#include "form/form.h"

namespace tq::test {

struct ShownDialog {
  bool isPrompt = false;
  std::string text;  // message text, or prompt
  MessageStyle style = MessageStyle::Plain;
  std::string title;
  std::string defaultText;
  std::optional<ScreenPoint> position;
  std::string spokenAs;  // what a screen reader is to say for a message, if anything
};

class FakeDialogs final : public Dialogs {
 public:
  // Answers in order: for a message the button code, for a prompt the text (nullopt: Cancel).
  std::deque<MessageAnswer> buttons;
  std::deque<std::optional<std::string>> texts;
  std::vector<ShownDialog> shown;
  // Runs before each answer (a test may look at the window while the dialog is open).
  std::function<void(const ShownDialog&)> onOpen;

  MessageAnswer ShowMessage(const std::string& text, MessageStyle style,
                            const std::string& title) override;
  std::string AskText(const std::string& prompt, const std::string& title,
                      const std::string& defaultText, std::optional<ScreenPoint> position) override;
  void SayNextMessageAs(const std::string& words) override { nextSpokenAs_ = words; }
  // The texts of the messages shown, in UTF-8, for readable assertions.
  std::vector<std::string> MessagesUtf8() const;

 private:
  std::string nextSpokenAs_;
};

class FakeClock final : public Clock {
 public:
  int64_t ms = 10LL * 3600 * 1000;
  std::string date = "01-01-2000";
  int64_t MillisecondsSinceMidnight() override { return ms; }
  std::string DateText() override { return date; }
};

class QueueRandom final : public RandomSource {
 public:
  std::deque<float> draws;
  int taken = 0;
  float NextRandom() override;
};

// Open to derivation, so that a test can add to a hook what it needs (time spent, say).
class RecordingCard : public CardOperations {
 public:
  std::vector<std::string> calls;  // "Create", "Verify", "Begin", "Abandon", "Finish"
  std::vector<DrillRecord> records;
  std::vector<AnsweredProblem> answers;  // KeepAnswer's, in order (not among `calls`)
  bool verifyResult = true;
  bool CreateCard() override {
    calls.push_back("Create");
    return true;
  }
  bool VerifyCard() override {
    calls.push_back("Verify");
    return verifyResult;
  }
  void RecoverCard() override {}  // nothing to put right in a recorded card
  void BeginCardDrill() override { calls.push_back("Begin"); }
  void AbandonCardDrill() override { calls.push_back("Abandon"); }
  void FinishCardDrill(const DrillRecord& r) override {
    calls.push_back("Finish");
    records.push_back(r);
  }
  void KeepAnswer(const AnsweredProblem& a) override { answers.push_back(a); }
  std::string WhyNotWritten() const override { return {}; }
};

// Windows-1251 of a UTF-8 literal, for comparing with what the core holds.
inline std::string W(std::string_view utf8) { return Cp1251FromUtf8(utf8); }

}  // namespace tq::test
