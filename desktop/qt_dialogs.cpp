#include "desktop/qt_dialogs.h"

#include "desktop/accessibility.h"
#include "desktop/fixed_look.h"
#include "desktop/qt_text.h"
#include "desktop/twips.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <utility>

namespace tq::desktop {
namespace {
constexpr int kPromptWidthPixels = 360;
// A title bar's buttons and margins: an icon, minimise, maximise and close of some 20 pixels
// each where a window manager shows them all, and the margins at the title's ends.
constexpr int kTitleBarButtonsPixels = 5 * 24;
// No maximise: a dialog keeps the size it opens with.
constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Gives the window the focus back when a dialog over it closes, as the pupil expects to go on
// typing there; not every platform reactivates a dialog's parent by itself. Queued: when the
// handler opens its next dialog at once (a verdict after the answer), that dialog is open by
// then and the window stays as it is, which spares the pupil's wait a round trip to the
// window system.
class ReactivateAfter {
 public:
  explicit ReactivateAfter(QWidget* window) : window_(window) {}
  ~ReactivateAfter() {
    if (!window_) return;
    QMetaObject::invokeMethod(
        window_,
        [window = window_] {
          if (window && window->isVisible() && !QApplication::activeModalWidget())
            window->activateWindow();
        },
        Qt::QueuedConnection);
  }

 private:
  QPointer<QWidget> window_;
};

// Keeps a dialog at least `width` wide: an empty row of that width below its contents.
void KeepWidth(QGridLayout& grid, int width) {
  grid.addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum), grid.rowCount(), 0, 1,
               grid.columnCount());
}

}  // namespace

int TitleBarWidth(const QString& title) {
  // A bold face is at most a fifth wider than the regular one; measuring the regular face, which
  // the dialog draws with anyway, spares loading a bold one for a width alone.
  const int text = QFontMetrics(QApplication::font()).horizontalAdvance(title);
  return text + text / 5 + kTitleBarButtonsPixels;
}

PromptDialog::PromptDialog(const QString& prompt, const QString& title, const QString& defaultText,
                           const AskedProblem& problem, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(defaultText, this)) {
  setObjectName(kPromptObjectName);
  setWindowTitle(title);
  setWindowFlags(kDialogFlags);

  auto* label = new QLabel(this);
  label->setObjectName(kPromptLabelObjectName);
  label->setTextFormat(Qt::PlainText);
  label->setText(DisplayLines(prompt));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  edit_->setObjectName(kPromptTextObjectName);
  edit_->setAccessibleName(label->text().simplified());
  QLabel* problemLine = nullptr;
  if (!problem.text.isEmpty()) {
    problemLine = new QLabel(this);
    problemLine->setObjectName(kPromptProblemObjectName);
    problemLine->setTextFormat(Qt::PlainText);
    problemLine->setFont(problem.font);
    problemLine->setText(problem.text);
    // A long problem breaks after its signs' blanks rather than widening the dialog.
    problemLine->setWordWrap(true);
    // Heard once, in words, as the dialog opens: a reader says a dialog's loose lines then.
    problemLine->setAccessibleName(problem.words);
  }

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(buttons, 0, 1, Qt::AlignTop);
  if (problemLine) grid->addWidget(problemLine, 1, 0, 1, 2);
  grid->addWidget(edit_, 2, 0, 1, 2);
  grid->setRowStretch(0, 1);
  KeepWidth(*grid, std::max(kPromptWidthPixels, TitleBarWidth(title)));
  // Its size fixed to what it needs, as a message box's is: a window manager then offers no
  // maximise. The layout fixes it when the dialog is shown.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  edit_->setFocus();
}

QString PromptDialog::text() const { return edit_->text(); }

void PromptDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edit_->selectAll();
  edit_->setFocus();
}

QtDialogs::QtDialogs() { UseFixedLook(); }

MessageAnswer QtDialogs::ShowMessage(const std::string& text, MessageStyle style,
                                     const std::string& title) {
  const bool yesNo = style == MessageStyle::CriticalYesNo;
  // A box has no icon until it is given one.
  return ShowBox(
      text, yesNo || style == MessageStyle::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
      yesNo, title);
}

void QtDialogs::ShowInformation(const std::string& text, const std::string& title) {
  ShowBox(text, QMessageBox::Information, false, title);
}

MessageAnswer QtDialogs::ShowBox(const std::string& text, int icon, bool yesNo,
                                 const std::string& title) {
  const ReactivateAfter reactivate(parent_);
  QMessageBox box(parent_);
  box.setWindowFlags(kDialogFlags);
  box.setObjectName(kMessageObjectName);
  box.setWindowTitle(QStringFromCp1251(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayLines(QStringFromCp1251(text)));
  // A verdict or the summary is numbers and signs: the box is heard as its words alone, and
  // its text label is named by them for a reader that walks the box's parts.
  if (const QString words = QStringFromCp1251(std::exchange(nextMessageWords_, {}));
      !words.isEmpty()) {
    SpeakWindowAs(&box, words);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setAccessibleName(words);
  }
  // Each change builds the box's layout anew.
  if (icon != QMessageBox::NoIcon) box.setIcon(static_cast<QMessageBox::Icon>(icon));
  if (yesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // The only question is whether to throw a drill away: Enter and Space, a key pressed once
    // too often after an emptied answer, keep it; Yes takes a deliberate choice.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);  // Escape and the close button answer No
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  // The box sizes itself to its text, and a short text leaves too little room for the title:
  // a row as wide as the title bar needs keeps it whole. Added last, as the box builds its
  // layout anew whenever its icon or buttons change.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    KeepWidth(*grid, TitleBarWidth(box.windowTitle()));
  const int pressed = box.exec();
  if (!yesNo) return MessageAnswer::Ok;
  return pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::string QtDialogs::AskText(const std::string& prompt, const std::string& title,
                               const std::string& defaultText,
                               std::optional<ScreenPoint> position) {
  const ReactivateAfter reactivate(parent_);
  PromptDialog dialog(QStringFromCp1251(prompt), QStringFromCp1251(title),
                      QStringFromCp1251(defaultText), problem_ ? problem_() : AskedProblem{},
                      parent_);
  if (position) {
    QScreen* screen = parent_ ? parent_->screen() : QGuiApplication::primaryScreen();
    const double twipsPerPixel = TwipsPerPixel(screen->logicalDotsPerInch());
    dialog.adjustSize();
    // The outer frame's top-left corner, from the screen's top-left corner.
    dialog.move(screen->geometry().topLeft() + QPoint(NearestPixel(position->x, twipsPerPixel),
                                                      NearestPixel(position->y, twipsPerPixel)));
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  return Cp1251FromQString(dialog.text());
}

}  // namespace tq::desktop
