#pragma once
// The runtime's dialogs on the desktop: a Qt message box for ShowMessage (styles 0, 16 and 20)
// and a one-line prompt for AskText, both modal over the main window. Texts cross from
// Windows-1251 here; what a handler does with the answer is the core's.

#include "runtime/services.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <functional>

class QLineEdit;

namespace tq::desktop {

// Object names the dialogs carry, so that a test can find their parts.
inline constexpr const char* kMessageObjectName = "message";
inline constexpr const char* kPromptObjectName = "prompt";
inline constexpr const char* kPromptTextObjectName = "promptText";
inline constexpr const char* kPromptLabelObjectName = "promptLabel";

inline constexpr const char* kPromptProblemObjectName = "promptProblem";

// The problem the window shows while a prompt asks for its value: the text as the display
// shows it, the same in words for a screen reader, and the display's font.
struct AskedProblem {
  QString text;
  QString words;
  QFont font;
};

// A modal one-line prompt: the prompt text, a field showing the default selected, OK and
// Cancel. OK (or Enter) accepts; Cancel, Escape and the close button reject. The field is
// named by the prompt for a screen reader. With a problem, the prompt shows it on a line of
// its own above the field, in the display's font, so that it stays in sight wherever the
// window manager puts the dialog (some pin a dialog over the middle of its window, over the
// display); its words describe the prompt and its field.
class PromptDialog final : public QDialog {
  Q_OBJECT
 public:
  PromptDialog(const QString& prompt, const QString& title, const QString& defaultText,
               const AskedProblem& problem, QWidget* parent);
  QString text() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edit_;
};

class QtDialogs final : public Dialogs {
 public:
  // Gives the application the program's fixed look (fixed_look.h), which the dialogs share.
  QtDialogs();
  // The window the dialogs are modal over and placed against; may be set after construction.
  void SetParent(QWidget* parent) { parent_ = parent; }
  // The problem that the next prompt asks about, if any (an empty text: none).
  void SetProblemSource(std::function<AskedProblem()> problem) { problem_ = std::move(problem); }

  MessageAnswer ShowMessage(const std::string& text, MessageStyle style,
                            const std::string& title) override;
  std::string AskText(const std::string& prompt, const std::string& title,
                      const std::string& defaultText, std::optional<ScreenPoint> position) override;
  void SayNextMessageAs(const std::string& words) override { nextMessageWords_ = words; }
  // A message that tells, warns of nothing: the information icon and OK, modal as the others.
  void ShowInformation(const std::string& text, const std::string& title);

 private:
  MessageAnswer ShowBox(const std::string& text, int icon, bool yesNo, const std::string& title);

  QPointer<QWidget> parent_;
  std::function<AskedProblem()> problem_;
  std::string nextMessageWords_;
};

// The least width of a dialog whose title bar must show `title` whole under a window manager's
// frame: the title in a bold face (as title bars commonly draw it), estimated from the regular
// one, and the room of the frame's buttons beside it.
int TitleBarWidth(const QString& title);

}  // namespace tq::desktop
