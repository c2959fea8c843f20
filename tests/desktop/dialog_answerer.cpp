/*
 * Answers the dialogs a test brings up, from a timer that looks for an active modal window. The
 * timer also fires in the event loop a dialog runs while it blocks its caller, so the test needs
 * no second thread. A dialog found is described in `seen`, shown to `onOpen`, and then given the
 * first function in `answers`, which presses its buttons or keys. Answers must be queued in the
 * order the dialogs will open, before the action that opens them. A dialog that finds the queue
 * empty gets a default answer and counts as unexpected.
 */
#include "tests/desktop/dialog_answerer.h"

#include "desktop/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace tq::desktop::test {
namespace {

QLineEdit* PromptField(QWidget* dialog) {
  return dialog->findChild<QLineEdit*>(kPromptTextObjectName);
}

// Takes the button under both Qt enums, since a message box and a prompt look it up differently.
// If the dialog has no such button it is closed, so that a wrong answer does not leave the test
// waiting in it.
void ClickStandard(QWidget* dialog, QMessageBox::StandardButton message,
                   QDialogButtonBox::StandardButton prompt) {
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    if (QAbstractButton* button = box->button(message)) return button->click();
  } else if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
    if (QPushButton* button = buttons->button(prompt)) return button->click();
  }
  dialog->close();
}

QString StandardName(QDialogButtonBox::StandardButton button) {
  switch (button) {
    case QDialogButtonBox::Ok: return "Ok";
    case QDialogButtonBox::Cancel: return "Cancel";
    case QDialogButtonBox::Yes: return "Yes";
    case QDialogButtonBox::No: return "No";
    default: return "Other";
  }
}

}  // namespace

void TypeKeys(QWidget* widget, const QString& text) {
  // One key press a character, carrying its text, so letters beyond ASCII can be typed too.
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

Answer PressOk() {
  return [](QWidget* d) { ClickStandard(d, QMessageBox::Ok, QDialogButtonBox::Ok); };
}
Answer PressYes() {
  return [](QWidget* d) { ClickStandard(d, QMessageBox::Yes, QDialogButtonBox::Yes); };
}
Answer PressNo() {
  return [](QWidget* d) { ClickStandard(d, QMessageBox::No, QDialogButtonBox::No); };
}
Answer PressCancel() {
  return [](QWidget* d) { ClickStandard(d, QMessageBox::Cancel, QDialogButtonBox::Cancel); };
}
Answer PressEscape() {
  return [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); };
}
Answer PressKey(Qt::Key key) {
  return [key](QWidget* d) {
    // The key goes where a user's would, to the dialog's focused control, or to the dialog itself
    // when none has the focus.
    QWidget* focused = d->focusWidget();
    QTest::keyClick(focused ? focused : d, key);
  };
}
Answer CloseWindow() {
  return [](QWidget* d) { d->close(); };
}
Answer Type(const QString& text) {
  return [text](QWidget* d) {
    // The default text is cleared by a key press, as a user would do it, before the new text is
    // typed. A dialog without the field just gets OK.
    if (QLineEdit* field = PromptField(d)) {
      field->selectAll();
      QTest::keyClick(field, Qt::Key_Delete);
      TypeKeys(field, text);
    }
    ClickStandard(d, QMessageBox::Ok, QDialogButtonBox::Ok);
  };
}

DialogAnswerer::DialogAnswerer() {
  poll_.setInterval(5);
  connect(&poll_, &QTimer::timeout, this, &DialogAnswerer::Poll);
  poll_.start();
}

int DialogAnswerer::Unexpected() const {
  int count = 0;
  for (const auto& d : seen) count += d.unexpected ? 1 : 0;
  return count;
}

void DialogAnswerer::Poll() {
  QWidget* dialog = QApplication::activeModalWidget();
  // A dialog not yet visible is left for a later tick. `current_` keeps one that its answer left
  // open, as `PressKey` may, from being recorded and answered again on the next tick.
  if (!dialog || dialog == current_ || !dialog->isVisible()) return;
  current_ = dialog;

  SeenDialog s;
  s.title = dialog->windowTitle();
  s.frame = dialog->frameGeometry();
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    s.text = box->text();
    s.icon = box->icon();
    // Both Qt enums use the same values for these buttons, so one naming function serves both.
    for (QAbstractButton* b : box->buttons())
      s.buttons << StandardName(
          static_cast<QDialogButtonBox::StandardButton>(box->standardButton(b)));
  } else {
    s.isPrompt = true;
    if (auto* label = dialog->findChild<QLabel*>(kPromptLabelObjectName)) s.text = label->text();
    if (QLineEdit* field = PromptField(dialog)) {
      s.promptValue = field->text();
      // Also true when the field is empty, as both texts are then empty.
      s.promptSelected = field->selectedText() == field->text();
    }
    if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
      for (QAbstractButton* b : buttons->buttons())
        s.buttons << StandardName(buttons->standardButton(b));
  }
  // Sorted, so that tests can compare the list whatever order the box gives: Yes and No are listed
  // as No, Yes.
  s.buttons.sort();
  // Settled before `onOpen` runs: an answer queued there is still used below, but the dialog stays
  // counted as unexpected.
  s.unexpected = answers.empty();
  seen.push_back(s);
  if (onOpen) onOpen(s);

  Answer answer;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  } else {
    // Some answer must be given, or the test would hang in the dialog: Cancel for a prompt, Yes
    // where it is offered, otherwise OK.
    answer = s.isPrompt ? PressCancel() : s.buttons.contains("Yes") ? PressYes() : PressOk();
  }
  answer(dialog);
}

bool AnyDialogOpen() {
  if (QApplication::activeModalWidget()) return true;
  // Catches visible dialogs that are not modal, which the check above does not see.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(w) && w->isVisible()) return true;
  return false;
}

}  // namespace tq::desktop::test
