// The main window on the offscreen platform: built from the layout table, the pupil's keys and
// clicks reaching the core in the right order, and the check boxes' states.

#include "desktop/qt_text.h"
#include "runtime/codes.h"
#include "tests/desktop/desktop_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>

namespace tq::desktop::test {
namespace {

using C = ControlId;

QString Utf(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The text a control shows.
QString Shown(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  return {};
}

void ReplaceText(QWidget* field, const QString& text) {
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  TypeKeys(field, text);
}

TEST_F(DesktopTest, WindowIsFixedWithItsCaptionAtTheScreensTopLeft) {
  EXPECT_EQ(widget().windowTitle(), "Tallyquin");
  EXPECT_EQ(widget().size(), QSize(498, 219));  // 7470 x 3285 twips at 96 DPI
  EXPECT_EQ(widget().minimumSize(), widget().maximumSize());
  const Qt::WindowFlags flags = widget().windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(widget().frameGeometry().topLeft(), widget().screen()->geometry().topLeft());
  EXPECT_EQ(widget().twipsPerPixel(), 15);
  EXPECT_EQ(QtFocus(), C::Text5);
  EXPECT_EQ(form().Focus(), C::Text5);
  // The Form knows the outer frame and the screen in twips.
  EXPECT_EQ(form().Left(), 0);
  EXPECT_EQ(form().Top(), 0);
  EXPECT_EQ(form().Width(), widget().frameGeometry().width() * 15.0f);
  EXPECT_EQ(form().ScreenWidth(), widget().screen()->geometry().width() * 15.0f);
  EXPECT_EQ(form().ScreenHeight(), widget().screen()->geometry().height() * 15.0f);
}

TEST_F(DesktopTest, EveryControlStandsWhereTheLayoutPutsIt) {
  for (const ControlLayout& c : kLayout) {
    QWidget* w = control(c.id);
    if (c.kind == ControlKind::FileList || c.kind == ControlKind::Timer) {
      EXPECT_EQ(w, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_EQ(w->objectName(), Utf(c.name));
    EXPECT_TRUE(w->isVisible()) << c.name;
    if (c.kind == ControlKind::Line) continue;
    // At 96 DPI every twip figure of the table is a whole number of 15-twip pixels.
    EXPECT_EQ(w->geometry(), QRect(static_cast<int>(c.left) / 15, static_cast<int>(c.top) / 15,
                                   static_cast<int>(c.width) / 15, static_cast<int>(c.height) / 15))
        << c.name;
    EXPECT_EQ(Shown(w), Utf(c.text)) << c.name;
    EXPECT_EQ(w->isEnabled(), c.enabled) << c.name;
  }
  // A few from the table as numbers, and the 5-pixel line from 120 to 7320 on y 1680.
  EXPECT_EQ(control(C::Text5)->geometry(), QRect(112, 32, 25, 19));
  EXPECT_EQ(control(C::Command1)->geometry(), QRect(144, 32, 105, 33));
  EXPECT_EQ(control(C::Text8)->geometry(), QRect(8, 120, 481, 81));
  EXPECT_EQ(control(C::Label4)->geometry(), QRect(288, 80, 121, 17));
  EXPECT_EQ(control(C::Line1)->geometry(), QRect(8, 110, 480, 5));
  EXPECT_EQ(Shown(control(C::Label4)), "Инкогнито");
  EXPECT_EQ(Shown(control(C::Command2)), "Начало");
}

TEST_F(DesktopTest, ColoursFontsAlignmentAndGreyedCaptions) {
  struct Case {
    C id;
    QPalette::ColorRole role;
    QColor color;
  };
  const Case cases[] = {
      {C::Command1, QPalette::Button, QColor(255, 255, 0)},
      {C::Command2, QPalette::Button, QColor(0, 255, 0)},
      {C::Text8, QPalette::Base, QColor(255, 128, 0)},
      {C::Label3, QPalette::Window, QColor(255, 192, 192)},
      {C::Label4, QPalette::Window, QColor(255, 192, 192)},
      {C::Label5, QPalette::Window, QColor(224, 224, 224)},
      {C::Label5, QPalette::WindowText, QColor(89, 89, 89)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(control(c.id)->palette().color(c.role), c.color) << LayoutOf(c.id).name;
  for (C id : {C::Label3, C::Label4, C::Label5})
    EXPECT_TRUE(control(id)->autoFillBackground()) << LayoutOf(id).name;

  for (C id : {C::Text8, C::Label3, C::Label4}) {
    const QFont font = control(id)->font();
    EXPECT_EQ(font.pointSize(), 12) << LayoutOf(id).name;
    EXPECT_EQ(font.weight(), QFont::Bold) << LayoutOf(id).name;
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.underline());
    // Whatever face stands in for the one asked for must draw Cyrillic.
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'И')) << LayoutOf(id).name;
  }
  EXPECT_FALSE(control(C::Text5)->font().bold());

  EXPECT_TRUE(qobject_cast<QLineEdit*>(control(C::Text5))->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(qobject_cast<QLineEdit*>(control(C::Text1))->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(qobject_cast<QLabel*>(control(C::Label3))->alignment() & Qt::AlignRight);
  EXPECT_TRUE(qobject_cast<QLabel*>(control(C::Label2))->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(qobject_cast<QLabel*>(control(C::Label1))->frameShape(), QFrame::Box);
  EXPECT_EQ(qobject_cast<QLabel*>(control(C::Label3))->frameShape(), QFrame::NoFrame);
  // However much the problem display holds, it shows no scroll bar and its text keeps the
  // whole box.
  auto* display = qobject_cast<QPlainTextEdit*>(control(C::Text8));
  display->setPlainText(QString("12345678901234567890").repeated(20) +
                        QString("\n+7").repeated(40));
  QApplication::processEvents();
  EXPECT_FALSE(display->verticalScrollBar()->isVisible());
  EXPECT_FALSE(display->horizontalScrollBar()->isVisible());
  EXPECT_EQ(display->viewport()->size(), display->contentsRect().size());

  for (C id : {C::Text2, C::Text3, C::Text4}) {
    QWidget* caption = control(id);
    EXPECT_FALSE(caption->isEnabled());
    EXPECT_NE(caption->palette().color(QPalette::Disabled, QPalette::Text),
              caption->palette().color(QPalette::Active, QPalette::Text));
  }
}

TEST_F(DesktopTest, TabCyclesInTheLayoutsOrderAndShiftTabGoesBack) {
  const C cycle[] = {C::Text6, C::Text7,  C::Command1, C::Command2, C::Text1,
                     C::Text8, C::Check2, C::Check3,   C::Text5};
  for (C id : cycle) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QtFocus(), id);
    EXPECT_EQ(form().Focus(), id);
  }
  for (int i = 7; i >= 0; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QtFocus(), cycle[i]);
    EXPECT_EQ(form().Focus(), cycle[i]);
  }
  // Tab in the problem display moves on rather than typing a tab.
  ASSERT_TRUE(host_->window().FocusTo(C::Text8));
  EXPECT_EQ(QtFocus(), C::Text8);
  QTest::keyClick(control(C::Text8), Qt::Key_Tab);
  EXPECT_EQ(QtFocus(), C::Check2);
  EXPECT_EQ(form().Text(C::Text8), "");
}

TEST_F(DesktopTest, EnterAndEscapePressNoButton) {
  // From each field and each button, neither key opens anything or moves the focus.
  for (C id : {C::Text5, C::Text6, C::Text7, C::Command1, C::Command2, C::Text1, C::Check2}) {
    ASSERT_TRUE(host_->window().FocusTo(id));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(control(id), key);
      QTest::qWait(20);
      EXPECT_EQ(QtFocus(), id);
    }
  }
  EXPECT_TRUE(answerer_.seen.empty());
  EXPECT_EQ(form().Value(C::Check2), 0);
  // In the problem display Enter starts a new line, as the core keeps it.
  ASSERT_TRUE(host_->window().FocusTo(C::Text8));
  QTest::keyClicks(control(C::Text8), "12");
  QTest::keyClick(control(C::Text8), Qt::Key_Return);
  QTest::keyClicks(control(C::Text8), "3");
  EXPECT_EQ(form().Text(C::Text8), "12\r\n3");
}

TEST_F(DesktopTest, TypingGoesIntoTheFormWithoutAnyHandler) {
  ReplaceText(control(C::Text7), "Ж5");
  EXPECT_EQ(form().Text(C::Text7), Cp1251("Ж5"));
  EXPECT_EQ(Shown(control(C::Text7)), "Ж5");
  EXPECT_TRUE(answerer_.seen.empty());
}

TEST_F(DesktopTest, AButtonClickRunsTheFocusLostLimitFirst) {
  ReplaceText(control(C::Text5), "9");
  ASSERT_EQ(form().Text(C::Text5), "9");
  bool drillUntouched = false;
  answerer_.onOpen = [&](const SeenDialog& d) {
    if (answerer_.seen.size() != 1) return;
    // The limit's message opens with the focus already on the button and the display empty.
    drillUntouched = !d.isPrompt && form().Focus() == C::Command2 && form().Text(C::Text8).empty();
  };
  // The limit's message, then the drill's first prompt (cancelled), and Yes to abandon.
  answerer_.answers = {PressOk(), PressCancel(), PressYes()};
  QTest::mouseClick(control(C::Command2), Qt::LeftButton);
  ASSERT_EQ(answerer_.seen.size(), 3u);
  EXPECT_TRUE(drillUntouched);
  EXPECT_EQ(answerer_.seen[0].title, "zolv");
  EXPECT_TRUE(answerer_.seen[1].isPrompt);
  EXPECT_EQ(form().Text(C::Text5), "4");
  EXPECT_EQ(Shown(control(C::Text5)), "4");
  // The window has the focus back once the dialogs are gone.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QtFocus() == C::Command2; }));
}

TEST_F(DesktopTest, ClickingIntoAnotherFieldRunsTheLimitButLeavingTheWindowDoesNot) {
  ReplaceText(control(C::Text6), "99");  // typed, but the focus is still in Text5
  ASSERT_TRUE(host_->window().FocusTo(C::Text6));
  // Another window takes the focus: no focus-lost handler runs.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(answerer_.seen.empty());
  EXPECT_EQ(form().Text(C::Text6), "99");
  widget().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&widget()));
  EXPECT_EQ(QtFocus(), C::Text6);
  EXPECT_TRUE(answerer_.seen.empty());
  // A click into Text7 moves the focus inside the window: Text6's limit runs.
  answerer_.answers = {PressOk()};
  QTest::mouseClick(control(C::Text7), Qt::LeftButton);
  ASSERT_EQ(answerer_.seen.size(), 1u);
  EXPECT_EQ(form().Text(C::Text6), "10");
  EXPECT_EQ(form().Focus(), C::Text7);
  EXPECT_TRUE(QTest::qWaitFor([&] { return QtFocus() == C::Text7; }));
}

TEST_F(DesktopTest, AClickOnAGreyedCaptionDoesNothing) {
  for (C id : {C::Text2, C::Text3, C::Text4}) {
    QTest::mouseClick(control(id), Qt::LeftButton);
    EXPECT_EQ(form().Focus(), C::Text5);
    EXPECT_EQ(QtFocus(), C::Text5);
  }
}

TEST_F(DesktopTest, SignInLabelsRunTheirHandlerOnlyWhileEnabled) {
  host_->SetTicking(DesktopHost::Ticking::ByHand);  // the keeper would enable them again
  form().SetEnabled(C::Label4, false);
  EXPECT_FALSE(control(C::Label4)->isEnabled());
  QTest::mouseClick(control(C::Label4), Qt::LeftButton);
  QTest::qWait(30);
  EXPECT_TRUE(answerer_.seen.empty());

  form().SetEnabled(C::Label4, true);
  // Each label asks for the name; both prompts are cancelled, and each refusal told.
  answerer_.answers = {PressCancel(), PressOk(), PressCancel(), PressOk()};
  QTest::mouseClick(control(C::Label4), Qt::LeftButton);
  QTest::mouseClick(control(C::Label3), Qt::LeftButton);
  ASSERT_EQ(answerer_.seen.size(), 4u);
  EXPECT_TRUE(answerer_.seen[0].isPrompt);
  EXPECT_EQ(answerer_.seen[0].promptValue, "vusk");  // the tag, as the name offered
  EXPECT_FALSE(answerer_.seen[1].isPrompt);
  EXPECT_TRUE(answerer_.seen[2].isPrompt);
  EXPECT_EQ(form().Focus(), C::Text5);  // labels never take the focus
}

TEST_F(DesktopTest, ACheckBoxClickTogglesAndAGreyedBoxBecomesTicked) {
  auto* box = qobject_cast<QCheckBox*>(control(C::Check2));
  ASSERT_NE(box, nullptr);
  struct Step {
    int before;
    int after;
    Qt::CheckState shown;
  };
  const Step steps[] = {{0, 1, Qt::Checked}, {1, 0, Qt::Unchecked}, {2, 1, Qt::Checked}};
  for (const Step& s : steps) {
    form().SetValue(C::Check2, static_cast<int16_t>(s.before));  // as a loaded file may
    if (s.before == 2) {
      EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    }
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(form().Value(C::Check2), s.after) << s.before;
    EXPECT_EQ(box->checkState(), s.shown) << s.before;
  }
  EXPECT_EQ(form().Focus(), C::Check2);  // the click took the focus
  // Space on the focused box works the same way.
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(form().Value(C::Check2), 0);
  EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST_F(DesktopTest, SpaceOnAFocusedButtonClicksIt) {
  ASSERT_TRUE(host_->window().FocusTo(C::Command1));
  // Space presses the save button, which writes the settings file quietly.
  ASSERT_FALSE(folder_.Exists("zolv.cfg"));
  QTest::keyClick(control(C::Command1), Qt::Key_Space);
  EXPECT_TRUE(folder_.Exists("zolv.cfg"));
  EXPECT_TRUE(answerer_.seen.empty());
}

TEST_F(DesktopTest, AHandlersChangesAreShown) {
  form().SetText(C::Text8, Cp1251("5*3+\r\n7*8="));
  form().SetCaption(C::Label4, "Petrov");
  form().SetValue(C::Check3, 1);
  EXPECT_EQ(Shown(control(C::Text8)), "5*3+\n7*8=");
  EXPECT_EQ(Shown(control(C::Label4)), "Petrov");
  EXPECT_EQ(qobject_cast<QCheckBox*>(control(C::Check3))->checkState(), Qt::Checked);
  // Showing them is not the pupil's typing: the Form keeps what the handler set.
  EXPECT_EQ(form().Text(C::Text8), Cp1251("5*3+\r\n7*8="));
}

TEST_F(DesktopTest, TheFirstPaintIsSignalled) {
  DesktopHost second;
  QSignalSpy painted(&second.widget(), &MainWidget::firstPainted);
  second.Show();
  ASSERT_TRUE(painted.wait(5000));
  second.widget().update();
  QTest::qWait(50);
  EXPECT_EQ(painted.count(), 1);
}

}  // namespace
}  // namespace tq::desktop::test
