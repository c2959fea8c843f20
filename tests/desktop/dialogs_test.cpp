// The Qt dialogs behind the runtime's ShowMessage and AskText, each closed from a timer: the
// buttons, icon and title of every style, the codes they give, and the prompt's default,
// place and answer.

#include "desktop/qt_dialogs.h"
#include "runtime/codes.h"
#include "runtime/folder_lock.h"
#include "tests/desktop/desktop_fixture.h"

#include <QMessageBox>
#include <QScreen>

namespace tq::desktop::test {
namespace {

// Calls a QtDialogs of its own directly, with the test's window as parent. Each call blocks until
// its dialog closes, so a test queues its answers first; the answerer's timer gives them from
// inside the call, and what the dialog showed is read from the answerer's record afterwards.
class DialogsTest : public DesktopTest {
 protected:
  void SetUp() override {
    // This override replaces the base set-up, so it has to call it itself, and does so before it
    // uses the window.
    DesktopTest::SetUp();
    dialogs_.SetParent(&widget());
  }
  QtDialogs dialogs_;
};

// Text and title stay the same in every case; only the style and the way of closing vary. With one
// button, Escape and the close button still give Ok; with Yes and No they give No.
TEST_F(DialogsTest, EachMessageStyleShowsItsButtonsIconAndTitle) {
  struct Case {
    const char* name;
    MessageStyle style;
    Answer answer;
    // The lists are compared in order, so the pair must be written as No, Yes.
    QStringList buttons;
    int icon;
    MessageAnswer code;
  };
  const Case cases[] = {
      {"plain", MessageStyle::Plain, PressOk(), {"Ok"}, QMessageBox::NoIcon, MessageAnswer::Ok},
      {"plain, Escape",
       MessageStyle::Plain,
       PressEscape(),
       {"Ok"},
       QMessageBox::NoIcon,
       MessageAnswer::Ok},
      {"critical",
       MessageStyle::Critical,
       PressOk(),
       {"Ok"},
       QMessageBox::Critical,
       MessageAnswer::Ok},
      {"critical, closed",
       MessageStyle::Critical,
       CloseWindow(),
       {"Ok"},
       QMessageBox::Critical,
       MessageAnswer::Ok},
      {"yes",
       MessageStyle::CriticalYesNo,
       PressYes(),
       {"No", "Yes"},
       QMessageBox::Critical,
       MessageAnswer::Yes},
      {"no",
       MessageStyle::CriticalYesNo,
       PressNo(),
       {"No", "Yes"},
       QMessageBox::Critical,
       MessageAnswer::No},
      // No is the default: a key pressed once too often keeps the drill.
      {"Enter",
       MessageStyle::CriticalYesNo,
       PressKey(Qt::Key_Return),
       {"No", "Yes"},
       QMessageBox::Critical,
       MessageAnswer::No},
      {"Space",
       MessageStyle::CriticalYesNo,
       PressKey(Qt::Key_Space),
       {"No", "Yes"},
       QMessageBox::Critical,
       MessageAnswer::No},
      {"Escape",
       MessageStyle::CriticalYesNo,
       PressEscape(),
       {"No", "Yes"},
       QMessageBox::Critical,
       MessageAnswer::No},
      {"closed",
       MessageStyle::CriticalYesNo,
       CloseWindow(),
       {"No", "Yes"},
       QMessageBox::Critical,
       MessageAnswer::No},
  };
  for (const Case& c : cases) {
    // The record grows with each dialog: without this the second case would find two entries and
    // fail the size check.
    answerer_.seen.clear();
    answerer_.answers = {c.answer};
    // The literal is UTF-8 and goes in as Windows-1251 bytes. Its carriage return must be shown as
    // a line feed, and the double space must survive.
    const MessageAnswer code = dialogs_.ShowMessage(Cp1251("Вы решили 1 примеров\rза  0 секунд..."),
                                                    c.style, Cp1251("Э-э-э... да ты крут."));
    EXPECT_EQ(code, c.code) << c.name;
    // An assertion that stops the test, since the next line reads the first entry.
    ASSERT_EQ(answerer_.seen.size(), 1u) << c.name;
    const SeenDialog& d = answerer_.seen[0];
    EXPECT_FALSE(d.isPrompt);
    EXPECT_EQ(d.buttons, c.buttons) << c.name;
    EXPECT_EQ(d.icon, c.icon) << c.name;
    EXPECT_EQ(d.title, "Э-э-э... да ты крут.") << c.name;
    EXPECT_EQ(d.text, "Вы решили 1 примеров\nза  0 секунд...") << c.name;
    EXPECT_FALSE(AnyDialogOpen()) << c.name;
  }
}

TEST_F(DialogsTest, TheAlreadyOpenMessageTellsWithTheInformationIcon) {
  answerer_.answers = {PressOk()};
  dialogs_.ShowInformation(Cp1251(kAlreadyOpenText), kProgramTitle);
  ASSERT_EQ(answerer_.seen.size(), 1u);
  EXPECT_EQ(answerer_.seen[0].icon, QMessageBox::Information);
  EXPECT_EQ(answerer_.seen[0].buttons, QStringList({"Ok"}));
  EXPECT_EQ(answerer_.seen[0].title, "Tallyquin");
  EXPECT_EQ(answerer_.seen[0].text, QString::fromUtf8(kAlreadyOpenText));
  EXPECT_FALSE(AnyDialogOpen());
}

TEST_F(DialogsTest, AMessageWithoutTitleShowsTheApplicationTitleAndIsModal) {
  Services& services = host_->window().context().services;
  bool windowBlocked = false;
  // The modal widget can only be looked at while the dialog is open, so the result is kept in a
  // local and checked after the call returns.
  answerer_.onOpen = [&](const SeenDialog&) {
    windowBlocked = QApplication::activeModalWidget() != nullptr &&
                    QApplication::activeModalWidget()->parentWidget() == &widget();
  };
  answerer_.answers = {PressOk()};
  // Goes through the window's services and passes no title, so the application's own must appear.
  services.ShowMessage("<b>1</b>", MessageStyle::Plain);
  ASSERT_EQ(answerer_.seen.size(), 1u);
  EXPECT_EQ(answerer_.seen[0].title, "zolv");
  EXPECT_EQ(answerer_.seen[0].text, "<b>1</b>");  // shown as it is, never as markup
  EXPECT_TRUE(windowBlocked);
}

TEST_F(DialogsTest, ThePromptShowsItsDefaultSelectedAndGivesTheAnswer) {
  struct Case {
    const char* name;
    Answer answer;
    std::string result;
  };
  // The euro sign has a Windows-1251 code and the check mark has none, so only the latter becomes
  // a question mark. An emptied field and a cancelled prompt both give an empty string: the caller
  // can't tell them apart.
  const Case cases[] = {
      {"OK on the default", PressOk(), "0"},
      {"typed", Type("Петров 12"), Cp1251("Петров 12")},
      {"no Windows-1251 code", Type("x€y✓"), Cp1251("x€y") + "?"},
      {"emptied", Type(""), ""},
      {"Cancel", PressCancel(), ""},
      {"Escape", PressEscape(), ""},
      {"closed", CloseWindow(), ""},
  };
  for (const Case& c : cases) {
    answerer_.seen.clear();
    answerer_.answers = {c.answer};
    const std::string answer =
        dialogs_.AskText(Cp1251("Введите ответ пжлста"), "Tallyquin", "0", std::nullopt);
    EXPECT_EQ(answer, c.result) << c.name;
    ASSERT_EQ(answerer_.seen.size(), 1u) << c.name;
    const SeenDialog& d = answerer_.seen[0];
    EXPECT_TRUE(d.isPrompt);
    EXPECT_EQ(d.title, "Tallyquin");
    EXPECT_EQ(d.text, "Введите ответ пжлста");
    EXPECT_EQ(d.promptValue, "0");
    EXPECT_TRUE(d.promptSelected) << c.name;
    EXPECT_EQ(d.buttons, QStringList({"Cancel", "Ok"}));
  }
}

TEST_F(DialogsTest, ThePromptOpensAtTheGivenPlaceInTwips) {
  answerer_.answers = {PressOk()};
  // At 96 DPI a pixel is 1440 / 96 = 15 twips, so 1500 and 3600 twips are 100 and 240 pixels.
  dialogs_.AskText("?", "Tallyquin", "vusk", ScreenPoint{1500, 3600});
  ASSERT_EQ(answerer_.seen.size(), 1u);
  // The place counts from the corner of the window's screen, which need not be at (0, 0) on a
  // desktop of several screens.
  const QPoint origin = widget().screen()->geometry().topLeft();
  EXPECT_EQ(answerer_.seen[0].frame.topLeft(), origin + QPoint(100, 240));
}

}  // namespace
}  // namespace tq::desktop::test
