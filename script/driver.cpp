/*
 * Runs a text script against the real window and writes a transcript of what happens. The driver
 * itself stands in for the dialogs, the clock, the random source and the form's observer, so calls
 * from the window come back here. Each script line is looked up in the command table and run. When
 * the window opens a modal dialog, the reading loop is entered again inside that call and goes on
 * until a reply command ends it. A fault at whatever depth is thrown out to Run, which prints it
 * and ends the script.
 */
#include "script/driver.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq::script {
namespace {

// Thrown by Fault and caught in Run, passing through the window's own handlers when a dialog is
// open.
struct ScriptFault {
  std::string what;
};

std::string NameOf(ControlId id) { return std::string(LayoutOf(id).name); }

// These lists fix which controls the state command prints and in what order, so a change here
// changes the transcripts.
constexpr ControlId kStateTexts[] = {ControlId::Text1, ControlId::Text2, ControlId::Text3,
                                     ControlId::Text4, ControlId::Text5, ControlId::Text6,
                                     ControlId::Text7, ControlId::Text8};
constexpr ControlId kStateBoxes[] = {ControlId::Check2, ControlId::Check3};
constexpr ControlId kStateLabels[] = {ControlId::Label1, ControlId::Label2, ControlId::Label3,
                                      ControlId::Label4, ControlId::Label5};
constexpr ControlId kStateButtons[] = {ControlId::Command1, ControlId::Command2};

}  // namespace

// The second column says when a command may be given. Reply rows hold no method, because
// RunCommands returns their reply kind before it would call one; a row with a null method must
// therefore stay When::Reply. AnyTime rows also work while a dialog is open, so a script can set
// the clock or print the state before it answers.
const std::array<Driver::CommandBinding, 20> Driver::kCommandTable = {{
    {"type", When::Window, &Driver::TypeCommand, {}},         // type CONTROL TEXT
    {"check", When::Window, &Driver::CheckCommand, {}},       // check CONTROL N
    {"focus", When::Window, &Driver::FocusCommand, {}},       // focus CONTROL
    {"tab", When::Window, &Driver::TabCommand, {}},           // tab
    {"key", When::Window, &Driver::KeyCommand, {}},           // key enter, key escape
    {"click", When::Window, &Driver::ClickCommand, {}},       // click CONTROL
    {"move", When::Window, &Driver::MoveCommand, {}},         // move LEFT TOP
    {"restart", When::Window, &Driver::RestartCommand, {}},   // restart
    {"random", When::AnyTime, &Driver::RandomCommand, {}},    // random X [X ...]
    {"clock", When::AnyTime, &Driver::ClockCommand, {}},      // clock HH:MM:SS[.fff]
    {"advance", When::AnyTime, &Driver::AdvanceCommand, {}},  // advance SECONDS
    {"date", When::AnyTime, &Driver::DateCommand, {}},        // date TEXT
    {"screen", When::AnyTime, &Driver::ScreenCommand, {}},    // screen WIDTH HEIGHT
    {"tick", When::AnyTime, &Driver::TickCommand, {}},        // tick [N]
    {"state", When::AnyTime, &Driver::StateCommand, {}},      // state
    {"reply", When::Reply, nullptr, Reply::Text},             // reply TEXT
    {"ok", When::Reply, nullptr, Reply::Ok},                  // ok
    {"cancel", When::Reply, nullptr, Reply::Cancel},          // cancel
    {"yes", When::Reply, nullptr, Reply::Yes},                // yes
    {"no", When::Reply, nullptr, Reply::No},                  // no
}};

Driver::Driver(std::istream& in, std::ostream& out)
    : in_(in), out_(out), dateText_(DateTextOf(2000, 1, 1)) {}

Driver::~Driver() = default;

// Flushed at each line, so that a program feeding the script through a pipe can read a question
// before it sends the answer.
void Driver::Line(const std::string& line) {
  out_ << line << '\n';
  out_.flush();
}

// Does not return. Callers lean on this: ControlArgument, for one, dereferences its result right
// after the check.
void Driver::Fault(const std::string& what) { throw ScriptFault{what}; }

void Driver::StartProgram() {
  // The window goes before the services it was built on. The new StandardRandom begins its
  // sequence again, while queued draws, the clock, the date and the screen size are not reset here
  // and so outlast a restart.
  window_.reset();
  services_.reset();
  ownRandom_ = std::make_unique<StandardRandom>();
  services_ = std::make_unique<Services>(static_cast<Dialogs&>(*this), static_cast<Clock&>(*this),
                                         static_cast<RandomSource&>(*this), files_);
  window_ = std::make_unique<Window>(*services_);
  Form& form = window_->form();
  // Screen size and observer are set before Start, so that the program starts with the right size
  // and what it changes while starting is reported. The window is already stored in window_ by
  // then, which commands given in a dialog during Start depend on.
  form.HostScreen(screenWidth_, screenHeight_);
  form.SetObserver(static_cast<FormObserver*>(this));
  window_->Start();
}

// Gives 0 when the script ran to its end and 2 after a fault. Starting the program lies inside the
// try as well, since a dialog opened there would already read from the script.
int Driver::Run() {
  try {
    StartProgram();
    RunCommands(false);
  } catch (const ScriptFault& fault) {
    Line("error " + fault.what);
    return 2;
  }
  return 0;
}

// At the top level this reads to the end of the script and gives no value. Inside a dialog it
// returns at the first reply command, and running out of lines is a fault, so the dialog methods
// may use the result without testing it.
std::optional<Driver::DialogReply> Driver::RunCommands(bool inDialog) {
  std::string raw;
  while (std::getline(in_, raw)) {
    // getline splits at LF alone, so a script with CR LF line ends leaves a CR here.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (firstLine_) {
      firstLine_ = false;
      // A UTF-8 byte order mark would otherwise become part of the first word. The flag is a
      // member, not a local, because the first line may be read by a nested call for a dialog.
      if (raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
    }
    auto command = ParseLine(raw);
    if (!command) continue;
    const std::string& w = command->word;
    const CommandBinding* binding = nullptr;
    for (const CommandBinding& b : kCommandTable)
      if (b.word == w) binding = &b;
    if (!binding) Fault("unknown command " + w);
    switch (binding->when) {
      case When::Reply:
        if (!inDialog) Fault("no dialog is open for " + w);
        // The script is UTF-8 and the program's texts are Windows-1251, hence the conversion; the
        // other replies carry an empty text.
        return DialogReply{binding->reply, binding->reply == Reply::Text
                                               ? Cp1251FromUtf8(command->text)
                                               : std::string()};
      // The handler that opened the dialog is still on the call stack. Refusing these commands
      // keeps restart, for example, from destroying the window beneath it.
      case When::Window:
        if (inDialog) Fault(w + " while a dialog is open");
        break;
      case When::AnyTime: break;
    }
    (this->*binding->run)(*command);
  }
  if (inDialog) Fault("the script ended while a dialog is open");
  return std::nullopt;
}

ControlId Driver::ControlArgument(const std::string& name) {
  const auto id = ControlByName(name);
  if (!id) Fault("unknown control " + name);
  return *id;
}

void Driver::TypeCommand(const Command& command) {
  // The first blank ends the control's name and all after it is the text, further blanks included:
  // "Text1 a b" types "a b". With no blank the whole argument is the name and an empty text is
  // typed.
  const size_t blank = command.text.find(' ');
  const ControlId id = ControlArgument(command.text.substr(0, blank));
  if (LayoutOf(id).kind != ControlKind::TextField)
    Fault("type: " + NameOf(id) + " is no text field");
  if (!window_->form().Enabled(id)) Fault("type: " + NameOf(id) + " is disabled");
  const std::string text = blank == std::string::npos ? "" : command.text.substr(blank + 1);
  window_->form().PupilTypes(id, Cp1251FromUtf8(text));
}

void Driver::CheckCommand(const Command& command) {
  const auto words = Words(command.text);
  if (words.size() != 2) Fault("check takes a control and a value");
  const ControlId id = ControlArgument(words[0]);
  if (LayoutOf(id).kind != ControlKind::CheckBox)
    Fault("check: " + NameOf(id) + " is no check box");
  // Compared as text, so "01" is refused and the subtraction below works on exactly one digit.
  if (words[1] != "0" && words[1] != "1" && words[1] != "2") Fault("check: value " + words[1]);
  window_->form().PupilSetsValue(id, static_cast<int16_t>(words[1][0] - '0'));
}

void Driver::FocusCommand(const Command& command) {
  const ControlId id = ControlArgument(command.text);
  if (!window_->FocusTo(id)) Fault("focus: " + NameOf(id) + " cannot take the focus");
}

void Driver::TabCommand(const Command&) { window_->Tab(); }

void Driver::KeyCommand(const Command& command) {
  if (command.text == "enter")
    window_->PressEnter();
  else if (command.text == "escape")
    window_->PressEscape();
  else
    Fault("key: " + command.text);
}

// Unlike type, this makes no check of its own on whether the control is enabled; the click goes
// straight to the window.
void Driver::ClickCommand(const Command& command) { window_->Click(ControlArgument(command.text)); }

void Driver::MoveCommand(const Command& command) {
  const auto words = Words(command.text);
  if (words.size() != 2) Fault("move takes LEFT TOP");
  const auto left = ReadScriptNumber(words[0]), top = ReadScriptNumber(words[1]);
  if (!left || !top) Fault("move: a number does not read");
  window_->form().HostMoved(RoundToFloat(*left), RoundToFloat(*top));
}

void Driver::RestartCommand(const Command&) { StartProgram(); }

void Driver::RandomCommand(const Command& command) {
  const auto words = Words(command.text);
  if (words.empty()) Fault("random takes at least one value");
  // Collected aside, so that nothing is queued unless every word is good.
  std::deque<float> draws;
  for (const auto& word : words) {
    const auto v = ReadScriptNumber(word);
    if (!v) Fault("random: " + word + " does not read");
    const float f = RoundToFloat(*v);
    // Tested after rounding to a float: 0.99999999 becomes 1.0f and is refused. The negated form
    // refuses a NaN too.
    if (!(f >= 0.0f && f < 1.0f)) Fault("random: " + word + " is outside [0, 1)");
    draws.push_back(f);
  }
  queuedDraws_.insert(queuedDraws_.end(), draws.begin(), draws.end());
}

void Driver::ClockCommand(const Command& command) {
  const auto ms = ReadClock(command.text);
  if (!ms) Fault("clock: " + command.text + " does not read");
  clockMs_ = *ms;
}

void Driver::AdvanceCommand(const Command& command) {
  const auto seconds = ReadScriptNumber(command.text);
  // The upper bound keeps the milliseconds below 10^15, well within a long long; written as a
  // negation, it also refuses a NaN.
  if (!seconds || *seconds < 0 || !(*seconds < 1e12)) Fault("advance: " + command.text);
  const auto ms = static_cast<long long>(std::llround(*seconds * 1000.0));
  // Wraps at midnight: 23:59:59 advanced by 2 seconds is 86,401,000 ms, which becomes 1000, or
  // 00:00:01. The date text stays as it was.
  clockMs_ = (clockMs_ + ms) % (24LL * 3600 * 1000);
}

void Driver::DateCommand(const Command& command) { dateText_ = Cp1251FromUtf8(command.text); }

void Driver::ScreenCommand(const Command& command) {
  const auto words = Words(command.text);
  if (words.size() != 2) Fault("screen takes WIDTH HEIGHT");
  const auto width = ReadScriptNumber(words[0]), height = ReadScriptNumber(words[1]);
  if (!width || !height) Fault("screen: a number does not read");
  // Kept in the driver as well as given to the form, because StartProgram passes these values to
  // the next window.
  screenWidth_ = RoundToFloat(*width);
  screenHeight_ = RoundToFloat(*height);
  window_->form().HostScreen(screenWidth_, screenHeight_);
}

void Driver::TickCommand(const Command& command) {
  long long count = 1;
  if (command.hasText && !command.text.empty()) {
    const auto n = ReadScriptNumber(command.text);
    // Whole numbers from 0 to 10^9 are taken; "tick 0" runs no tick, and a bare "tick" runs one.
    if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9) Fault("tick: " + command.text);
    count = static_cast<long long>(*n);
  }
  for (long long i = 0; i < count; ++i) {
    // Cleared before each tick and set by Moved, so several moves within one tick give one line,
    // with the position the form ends at.
    moved_ = false;
    window_->Tick();
    if (moved_) {
      const Form& form = window_->form();
      Line("moved " + FloatText(form.Left()) + " " + FloatText(form.Top()));
    }
  }
}

void Driver::StateCommand(const Command&) { PrintState(); }

// Prints a block from "state" to "end" in a fixed order, without changing the form. In an open
// dialog it shows the values as they stand part way through the handler that opened it.
void Driver::PrintState() {
  const Form& form = window_->form();
  auto enabled = [&](ControlId id) {
    return std::string(" enabled=") + (form.Enabled(id) ? "1" : "0");
  };
  Line("state");
  for (ControlId id : kStateTexts)
    Line("control " + NameOf(id) + " " + Quoted(form.Text(id)) + enabled(id));
  for (ControlId id : kStateBoxes)
    Line("control " + NameOf(id) + " " + std::to_string(form.Value(id)) + enabled(id));
  for (ControlId id : kStateLabels)
    Line("control " + NameOf(id) + " " + Quoted(form.Caption(id)) + enabled(id));
  for (ControlId id : kStateButtons) Line("control " + NameOf(id) + enabled(id));
  Line("focus " + NameOf(form.Focus()));
  Line("tag " + Quoted(form.Tag()));
  Line("window " + FloatText(form.Left()) + " " + FloatText(form.Top()) + " " +
       FloatText(form.Width()) + " " + FloatText(form.Height()));
  Line("screen " + FloatText(form.ScreenWidth()) + " " + FloatText(form.ScreenHeight()));
  Line("SignedIn " + std::to_string(form.SignedIn));
  Line("PupilName " + Quoted(form.PupilName));
  Line("CardMatchCount " + std::to_string(form.CardMatchCount));
  Line("CorrectCount " + std::to_string(form.CorrectCount));
  Line("ExpressionText " + Quoted(form.ExpressionText));
  Line("CorrectAnswer " + form.CorrectAnswer.PlainText());
  Line("TermValue " + form.TermValue.PlainText());
  Line("end");
}

// The message line is written before the reply is read, so the transcript shows the question
// first, then whatever the commands given during the dialog print.
MessageAnswer Driver::ShowMessage(const std::string& text, MessageStyle style,
                                  const std::string& title) {
  Line("message " + std::to_string(static_cast<int>(style)) + " " + Quoted(title) + " " +
       Quoted(text));
  const auto reply = RunCommands(true);
  if (style == MessageStyle::CriticalYesNo) {
    if (reply->kind == Reply::Yes) return MessageAnswer::Yes;
    if (reply->kind == Reply::No) return MessageAnswer::No;
    // Throws, so an ok given to a Yes/No message does not reach the OK branch below.
    Fault("a Yes/No message takes yes or no");
  }
  if (reply->kind != Reply::Ok) Fault("an OK message takes ok");
  return MessageAnswer::Ok;
}

// The line ends in the position's two numbers, or in "default" when the caller gave none. An ok
// accepts the default text unchanged; cancel gives an empty text, which the caller cannot tell
// from a reply with no text.
std::string Driver::AskText(const std::string& prompt, const std::string& title,
                            const std::string& defaultText, std::optional<ScreenPoint> position) {
  std::string line = "ask " + Quoted(title) + " " + Quoted(prompt) + " " + Quoted(defaultText);
  line += position ? " " + FloatText(position->x) + " " + FloatText(position->y) : " default";
  Line(line);
  const auto reply = RunCommands(true);
  switch (reply->kind) {
    case Reply::Text: return reply->text;
    case Reply::Ok: return defaultText;
    case Reply::Cancel: return {};
    default: Fault("a prompt takes reply, ok or cancel");
  }
}

// Scripted draws go first, in the order they were queued. They take nothing from the program's own
// sequence, which goes on afterwards from where it stood.
float Driver::NextRandom() {
  if (!queuedDraws_.empty()) {
    const float v = queuedDraws_.front();
    queuedDraws_.pop_front();
    return v;
  }
  return ownRandom_->NextRandom();
}

// This and the observer methods below write their line at the moment the form reports the change,
// so transcript order is the order of the changes.
void Driver::TextSet(ControlId id, const std::string& text) {
  Line("text " + NameOf(id) + " " + Quoted(text));
}
void Driver::ValueSet(ControlId id, int16_t value) {
  Line("value " + NameOf(id) + " " + std::to_string(value));
}
void Driver::CaptionSet(ControlId id, const std::string& text) {
  Line("caption " + NameOf(id) + " " + Quoted(text));
}
void Driver::TagSet(const std::string& text) { Line("tag " + Quoted(text)); }
void Driver::EnabledChanged(ControlId id, bool enabled) {
  Line("enabled " + NameOf(id) + (enabled ? " 1" : " 0"));
}
// Sets just the flag; TickCommand prints the position. A move reported outside a tick gives no
// line, as the flag is cleared before the next one.
void Driver::Moved(float, float) { moved_ = true; }

}  // namespace tq::script
