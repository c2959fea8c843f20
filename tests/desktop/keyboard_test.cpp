// The window for a pupil without a mouse and for a screen reader: Tab selecting a field's text,
// the focus ring on every control that takes the focus, seen in a grab of the screen, the
// sign-in key and the labels' press action, readable greyed captions, Russian standard buttons
// and menus, dialogs wide enough for their title, and the problem carried by the answer prompt.

#include "desktop/accessibility.h"
#include "desktop/controls.h"
#include "desktop/qt_dialogs.h"
#include "desktop/qt_text.h"
#include "drill/spoken_words.h"
#include "runtime/codes.h"
#include "tests/desktop/desktop_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <cmath>

namespace tq::desktop::test {
namespace {

using C = ControlId;

// The window as it stands on the screen now, its client area from (0, 0).
QImage GrabWindow(QWidget& window) {
  QTest::qWait(30);  // let the last change reach the screen
  return window.screen()
      ->grabWindow(window.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The share of the pixels of the ring just outside `control` that show the focus ring's colour.
double RingShare(const QImage& image, const QWidget* control) {
  const QRect inner = control->geometry();
  const QRect outer = inner.adjusted(-FocusFrame::kWidth, -FocusFrame::kWidth, FocusFrame::kWidth,
                                     FocusFrame::kWidth);
  int hits = 0, all = 0;
  for (int y = outer.top(); y <= outer.bottom(); ++y)
    for (int x = outer.left(); x <= outer.right(); ++x) {
      if (inner.contains(x, y) || !image.rect().contains(x, y)) continue;
      ++all;
      if (image.pixel(x, y) == FocusFrame::kColor) ++hits;
    }
  return all ? static_cast<double>(hits) / all : 0;
}

double Luminance(QRgb p) {
  auto channel = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
}

double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pupil's own keys, sent to the widget that holds the focus once the window is active
// again (a dialog that just closed gives it back).
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QStringList ButtonTexts(QWidget* dialog) {
  QStringList texts;
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) texts << b->text();
  texts.sort();
  return texts;
}

// An answer that looks at the open dialog first.
Answer Looking(std::function<void(QWidget*)> look, Answer then) {
  return [look, then](QWidget* d) {
    look(d);
    then(d);
  };
}

TEST_F(DesktopTest, TheFirstFocusSelectsTheFirstFieldsText) {
  ASSERT_EQ(QtFocus(), C::Text5);
  QTest::keyClicks(QApplication::focusWidget(), "3");
  EXPECT_EQ(form().Text(C::Text5), "3");
}

TEST_F(DesktopTest, TabAndShiftTabSelectTheWholeTextAndAClickDoesNot) {
  form().SetText(C::Text8, "7*8");
  struct Case {
    const char* name;
    C from;
    bool back;
    C into;
    const char* typed;
    const char* result;
  };
  const Case cases[] = {
      {"Tab into the pairs", C::Text5, false, C::Text6, "1", "1"},
      {"Tab into the problems", C::Text6, false, C::Text7, "3", "3"},
      {"Shift+Tab into the digits", C::Text6, true, C::Text5, "3", "3"},
      {"Tab into the places", C::Command2, false, C::Text1, "2", "2"},
      {"Tab into the display", C::Text1, false, C::Text8, "5", "5"},
      {"Shift+Tab into the display", C::Check2, true, C::Text8, "6", "6"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(host_->window().FocusTo(c.from)) << c.name;
    Press(c.back ? Qt::Key_Backtab : Qt::Key_Tab, c.back ? Qt::ShiftModifier : Qt::NoModifier);
    ASSERT_EQ(QtFocus(), c.into) << c.name;
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    EXPECT_EQ(form().Text(c.into), c.result) << c.name;
  }
  // A click places the cursor and selects nothing.
  auto* pairs = qobject_cast<QLineEdit*>(control(C::Text6));
  QTest::mouseClick(pairs, Qt::LeftButton, {}, QPoint(pairs->width() - 3, pairs->height() / 2));
  ASSERT_EQ(QtFocus(), C::Text6);
  EXPECT_FALSE(pairs->hasSelectedText());
  QTest::keyClicks(pairs, "0");
  EXPECT_EQ(form().Text(C::Text6), "10");
}

TEST_F(DesktopTest, TheFocusRingShowsOnEveryControlThatTakesTheFocus) {
  const C focusable[] = {C::Text5, C::Text6, C::Text7,  C::Command1, C::Command2,
                         C::Text1, C::Text8, C::Check2, C::Check3};
  for (C id : focusable) {
    ASSERT_TRUE(host_->window().FocusTo(id));
    const QImage image = GrabWindow(widget());
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(RingShare(image, control(id)), 0.95) << LayoutOf(id).name;
    for (C other : focusable) {
      if (other == id) continue;
      EXPECT_LE(RingShare(image, control(other)), 0.05)
          << LayoutOf(other).name << " with the focus on " << LayoutOf(id).name;
    }
  }
  // The two boxes, once indistinguishable with the focus on either, now differ where the
  // ring stands.
  ASSERT_TRUE(host_->window().FocusTo(C::Check2));
  const QImage minus = GrabWindow(widget());
  ASSERT_TRUE(host_->window().FocusTo(C::Check3));
  const QImage division = GrabWindow(widget());
  EXPECT_NE(minus, division);
}

TEST_F(DesktopTest, TheGreyedCaptionsReadAtFourAndAHalfToOne) {
  const QImage image = GrabWindow(widget());
  for (C id : {C::Text2, C::Text3, C::Text4}) {
    // Inside the field's frame: its ground is the commonest colour, its text the darkest.
    const QRect r = control(id)->geometry().adjusted(3, 3, -3, -3);
    QMap<QRgb, int> counts;
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = image.pixel(x, y);
        ++counts[p];
        if (Luminance(p) < Luminance(darkest)) darkest = p;
      }
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > counts.value(ground)) ground = it.key();
    EXPECT_GE(Contrast(darkest, ground), 4.5) << LayoutOf(id).name;
    EXPECT_FALSE(control(id)->isEnabled()) << LayoutOf(id).name;  // still the disabled look
  }
}

TEST_F(DesktopTest, TheSignInKeyAndThePressActionDoWhatAClickDoes) {
  host_->SetTicking(DesktopHost::Ticking::ByHand);  // the keeper would enable the labels again
  QAccessibleInterface* label3 = QAccessible::queryAccessibleInterface(control(C::Label3));
  QAccessibleInterface* label4 = QAccessible::queryAccessibleInterface(control(C::Label4));
  ASSERT_TRUE(label3 && label3->actionInterface() && label4 && label4->actionInterface());
  EXPECT_EQ(label3->actionInterface()->actionNames(),
            QStringList{QAccessibleActionInterface::pressAction()});
  EXPECT_EQ(
      label3->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
      QStringList{"F2"});
  EXPECT_TRUE(label4->text(QAccessible::Description).contains("F2"));
  // The other labels do nothing on a click and offer nothing to press.
  QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(control(C::Label2));
  ASSERT_TRUE(heading);
  EXPECT_TRUE(!heading->actionInterface() || heading->actionInterface()->actionNames().isEmpty());

  struct Case {
    const char* name;
    C focus;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"click on Вы:", C::Text5, [&] { QTest::mouseClick(control(C::Label3), Qt::LeftButton); }},
      {"click on the name", C::Text5,
       [&] { QTest::mouseClick(control(C::Label4), Qt::LeftButton); }},
      {"F2 in a field", C::Text6, [] { Press(kSignInKey); }},
      {"F2 on a button", C::Command1, [] { Press(kSignInKey); }},
      {"F2 on a box", C::Check3, [] { Press(kSignInKey); }},
      {"F2 in the display", C::Text8, [] { Press(kSignInKey); }},
      {"press action of Вы:", C::Text5,
       [&] { label3->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }},
      {"press action of the name", C::Text5,
       [&] { label4->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }},
  };
  for (const Case& c : cases) {
    // Enabled: the name prompt, cancelled, and the refusal of an empty name.
    for (C id : {C::Label3, C::Label4}) form().SetEnabled(id, true);
    ASSERT_TRUE(host_->window().FocusTo(c.focus)) << c.name;
    const C focusBefore = form().Focus();
    answerer_.seen.clear();
    answerer_.answers = {PressCancel(), PressOk()};
    c.act();
    // A press action is queued, as a screen reader's call must be answered first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answerer_.seen.size() >= 2; })) << c.name;
    ASSERT_EQ(answerer_.seen.size(), 2u) << c.name;
    EXPECT_TRUE(answerer_.seen[0].isPrompt) << c.name;
    EXPECT_EQ(answerer_.seen[0].text, "Ваше имя, пжлста") << c.name;
    EXPECT_FALSE(answerer_.seen[1].isPrompt) << c.name;
    EXPECT_EQ(form().Focus(), focusBefore) << c.name;  // the focus stays where it was

    // Disabled, as the keeper leaves them while the window is out of place: nothing opens.
    for (C id : {C::Label3, C::Label4}) form().SetEnabled(id, false);
    answerer_.seen.clear();
    c.act();
    QTest::qWait(30);
    EXPECT_TRUE(answerer_.seen.empty()) << c.name << ", disabled";
  }
  for (C id : {C::Label3, C::Label4}) form().SetEnabled(id, true);
}

TEST_F(DesktopTest, StandardButtonsAndMenusAreRussian) {
  Services& services = host_->window().context().services;
  struct Case {
    const char* name;
    std::function<void()> open;
    QStringList buttons;
  };
  const Case cases[] = {
      {"plain message",
       [&] { services.ShowMessage(Cp1251("Правильно !!!"), MessageStyle::Plain); },
       {"OK"}},
      {"Yes and No",
       [&] {
         services.ShowMessage(Cp1251("УВЕРЕН????"), MessageStyle::CriticalYesNo, "Tallyquin");
       },
       {"Да", "Нет"}},
      {"prompt",
       [&] { services.AskText(Cp1251("Введите ответ пжлста"), "Tallyquin", "0", std::nullopt); },
       {"OK", "Отмена"}},
  };
  for (const Case& c : cases) {
    answerer_.seen.clear();
    QStringList shown;
    bool fit = true;
    // A button's text marks its access key with "&".
    answerer_.answers = {Looking(
        [&](QWidget* d) {
          shown = ButtonTexts(d).replaceInStrings("&", "");
          // Each text whole inside its button, as a grab of the dialog shows it.
          for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            fit = fit && b->fontMetrics().horizontalAdvance(b->text()) < b->width();
        },
        PressEscape())};
    c.open();
    ASSERT_EQ(answerer_.seen.size(), 1u) << c.name;
    EXPECT_EQ(shown, c.buttons) << c.name;
    EXPECT_TRUE(fit) << c.name;
  }

  // The fields' context menu.
  std::unique_ptr<QMenu> menu(
      qobject_cast<QLineEdit*>(control(C::Text5))->createStandardContextMenu());
  int latin = 0, words = 0;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    ++words;
    for (QChar ch : action->text().section('\t', 0, 0))  // not the shortcut after a tab
      if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) ++latin;
  }
  EXPECT_GE(words, 5);
  EXPECT_EQ(latin, 0) << "a menu entry in Latin letters";
}

TEST_F(DesktopTest, DialogsOfferNoMaximiseAndLeaveRoomForTheirTitle) {
  Services& services = host_->window().context().services;
  struct Case {
    const char* name;
    std::function<void()> open;
    QString title;
  };
  const Case cases[] = {
      {"right answer", [&] { services.ShowMessage(Cp1251("Правильно !!!"), MessageStyle::Plain); },
       "zolv"},
      {"wrong answer", [&] { services.ShowMessage(Cp1251(" 6, а не 5"), MessageStyle::Plain); },
       "zolv"},
      {"long title",
       [&] {
         services.ShowMessage(Cp1251("Слишком много всего..."), MessageStyle::Critical,
                              Cp1251("Э-э-э... да ты крут."));
       },
       "Э-э-э... да ты крут."},
      {"prompt", [&] { services.AskText(Cp1251("Ваше имя, пжлста"), "Tallyquin", "vusk", {}); },
       "Tallyquin"},
  };
  for (const Case& c : cases) {
    answerer_.seen.clear();
    int width = 0;
    Qt::WindowFlags flags;
    answerer_.answers = {Looking(
        [&](QWidget* d) {
          width = d->width();
          flags = d->windowFlags();
        },
        PressEscape())};
    c.open();
    ASSERT_EQ(answerer_.seen.size(), 1u) << c.name;
    EXPECT_EQ(answerer_.seen[0].title, c.title) << c.name;
    EXPECT_GE(width, TitleBarWidth(c.title)) << c.name;
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << c.name;
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << c.name;
  }
}

TEST_F(DesktopTest, TheAnswerPromptShowsTheProblemAndSaysItInWords) {
  qobject_cast<QLineEdit*>(control(C::Text7))->setText("1");
  form().PupilTypes(C::Text7, "1");
  QString described, fieldName, fieldDescribed, shownProblem, displayDescribed, line, lineName;
  QString verdictDescribed, verdictLabelName, verdictName, summaryName;
  QAccessible::Role verdictRole = QAccessible::NoRole;
  QFont lineFont;
  bool lineAboveField = false;
  answerer_.answers = {
      Looking(
          [&](QWidget* d) {
            described = d->accessibleDescription();
            auto* field = d->findChild<QLineEdit*>(kPromptTextObjectName);
            fieldName = field ? field->accessibleName() : QString();
            fieldDescribed = field ? field->accessibleDescription() : QString();
            auto* display = qobject_cast<QPlainTextEdit*>(control(C::Text8));
            shownProblem = display->toPlainText();
            displayDescribed = display->accessibleDescription();
            if (auto* problem = d->findChild<QLabel*>(kPromptProblemObjectName)) {
              line = problem->text();
              lineName = problem->accessibleName();
              lineFont = problem->font();
              lineAboveField = field && problem->isVisible() &&
                               problem->geometry().bottom() < field->geometry().top();
            }
          },
          PressOk()),
      Looking(
          [&](QWidget* d) {
            verdictDescribed = d->accessibleDescription();
            auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            verdictLabelName = label ? label->accessibleName() : QString();
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(d);
            verdictName = box ? box->text(QAccessible::Name) : QString();
            verdictRole = box ? box->role() : QAccessible::NoRole;
          },
          PressOk()),
      Looking(
          [&](QWidget* d) {
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(d);
            summaryName = box ? box->text(QAccessible::Name) : QString();
          },
          PressOk()),  // the summary
  };
  QTest::mouseClick(control(C::Command2), Qt::LeftButton);
  ASSERT_EQ(answerer_.seen.size(), 3u);
  ASSERT_FALSE(shownProblem.isEmpty());
  // The problem in sight in the prompt itself, in the display's font, above the field.
  EXPECT_EQ(line, shownProblem);
  EXPECT_EQ(lineFont, control(C::Text8)->font());
  EXPECT_TRUE(lineAboveField);
  // Its words, not its symbols, for a screen reader: the display and, once in the prompt, its
  // line; neither the prompt nor its field repeats them.
  const QString words = QStringFromCp1251(ProblemInWords(Cp1251FromQString(shownProblem)));
  ASSERT_FALSE(words.isEmpty());
  EXPECT_FALSE(words.contains('*')) << words.toStdString();
  EXPECT_EQ(displayDescribed, words);
  EXPECT_EQ(lineName, words);
  EXPECT_EQ(described, "");
  EXPECT_EQ(fieldDescribed, "");
  EXPECT_EQ(fieldName, "Введите ответ пжлста");
  // The answer 0 is wrong here (without minus every term adds): the verdict's words name the
  // right value, and the box's text is read as those words.
  EXPECT_TRUE(verdictDescribed.startsWith("Неверно, правильный ответ "))
      << verdictDescribed.toStdString();
  EXPECT_EQ(verdictLabelName, verdictDescribed);
  // Heard as its words alone: named by them, not by the title "zolv", and no alert.
  EXPECT_EQ(verdictName, verdictDescribed);
  EXPECT_NE(verdictRole, QAccessible::AlertMessage);
  EXPECT_TRUE(summaryName.startsWith("Вы решили один пример за ")) << summaryName.toStdString();
  // The display emptied after the answer describes nothing any more.
  EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(control(C::Text8))->accessibleDescription().isEmpty());

  // After the drill the display is empty, and the name prompt describes nothing.
  answerer_.seen.clear();
  answerer_.answers = {
      Looking([&](QWidget* d) { described = d->accessibleDescription(); }, PressCancel()),
      PressOk()};
  Press(kSignInKey);
  ASSERT_EQ(answerer_.seen.size(), 2u);
  EXPECT_TRUE(described.isEmpty()) << described.toStdString();
}

}  // namespace
}  // namespace tq::desktop::test
