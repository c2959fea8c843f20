#pragma once
// Answers the modal dialogs the program opens, from a timer, in the order a test queued the
// answers, and records what each dialog showed. A dialog nobody queued an answer for is
// recorded as unexpected and closed in the way that ends a drill soonest (Cancel on a prompt,
// Yes on a Yes/No message), so a faulty test fails instead of hanging.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace tq::desktop::test {

struct SeenDialog {
  bool isPrompt = false;
  QString title;
  QString text;                 // the message, or the prompt's text
  QString promptValue;          // the prompt's field when it opened
  bool promptSelected = false;  // the whole field selected when it opened
  int icon = 0;                 // QMessageBox::Icon
  QStringList buttons;          // the buttons' texts as standard names: "Ok", "Yes", "No", "Cancel"
  QRect frame;                  // the dialog's outer frame on the screen
  bool unexpected = false;
};

// What to do with an open dialog; it must close it.
using Answer = std::function<void(QWidget* dialog)>;

// Types `text` into the widget, a key at a time.
void TypeKeys(QWidget* widget, const QString& text);

Answer PressOk();
Answer PressYes();
Answer PressNo();
Answer PressCancel();
Answer PressEscape();
// A key pressed where the dialog's focus is (its default button, when it opens).
Answer PressKey(Qt::Key key);
Answer CloseWindow();              // the title bar's close button
Answer Type(const QString& text);  // types into the prompt's field in place of the default, OK

class DialogAnswerer : public QObject {
  Q_OBJECT
 public:
  DialogAnswerer();

  std::deque<Answer> answers;
  std::vector<SeenDialog> seen;
  // Runs when a dialog opens, before it is answered (a test may look at the window then).
  std::function<void(const SeenDialog&)> onOpen;

  int Unexpected() const;

 private:
  void Poll();

  QTimer poll_;
  QPointer<QWidget> current_;
};

// Whether any dialog is still open or visible.
bool AnyDialogOpen();

}  // namespace tq::desktop::test
