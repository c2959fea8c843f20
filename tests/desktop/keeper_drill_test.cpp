// The window keeper and a whole drill on the desktop: a window dragged past the screen's edge
// comes back in whole-pixel steps and gives the four guarded controls back; a drill started
// with the mouse runs to its summary through the Qt dialogs.

#include "runtime/codes.h"
#include "tests/desktop/desktop_fixture.h"
#include "window/keeper.h"

#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace tq::desktop::test {
namespace {

using C = ControlId;
constexpr C kGuarded[] = {C::Command1, C::Command2, C::Label3, C::Label4};

// Moves of the keeper's own arithmetic, in twips, before an overshoot is gone.
int ExactMoves(float position, float limit) {
  int moves = 0;
  for (; position > limit; ++moves) position = KeeperStep(position, limit);
  return moves;
}

class KeeperTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    host_->SetTicking(DesktopHost::Ticking::ByHand);
  }
  // Drags the window's outer frame to x, y pixels from the screen's top-left corner.
  void Drag(int x, int y) {
    widget().move(widget().screen()->geometry().topLeft() + QPoint(x, y));
    QApplication::processEvents();
  }
  QPoint At() {
    return widget().frameGeometry().topLeft() - widget().screen()->geometry().topLeft();
  }
  bool AllGuarded(bool enabled) {
    for (C id : kGuarded)
      if (control(id)->isEnabled() != enabled || form().Enabled(id) != enabled) return false;
    return true;
  }
};

TEST_F(KeeperTest, AWindowPastAnEdgeComesBackInWholePixelsAndTheControlsReturn) {
  struct Case {
    const char* name;
    int overRight;   // pixels past the last in-place pixel on the right
    int overBottom;  // pixels past the last in-place pixel at the bottom
  };
  const Case cases[] = {
      {"one pixel right", 1, 0}, {"right, about 1000 twips", 67, 0},
      {"bottom only", 0, 40},    {"both axes", 30, 90},
      {"far right", 400, 0},
  };
  for (const Case& c : cases) {
    // The limits in twips, as the keeper works them out, and the last pixels in place.
    const float rightLimit = form().ScreenWidth() - form().Width();
    const float bottomLimit = form().ScreenHeight() - form().Height() - 2000;
    const double t = widget().twipsPerPixel();
    const int lastRight = static_cast<int>(std::floor(rightLimit / t));
    const int lastBottom = static_cast<int>(std::floor(bottomLimit / t));
    Drag(lastRight + c.overRight, lastBottom + c.overBottom);
    ASSERT_EQ(form().Left(), static_cast<float>(At().x() * t)) << c.name;
    ASSERT_EQ(form().Top(), static_cast<float>(At().y() * t)) << c.name;
    const int expected =
        std::max(ExactMoves(form().Left(), rightLimit), ExactMoves(form().Top(), bottomLimit));
    ASSERT_GE(expected, 1) << c.name;

    int moves = 0;
    QPoint before = At();
    for (int tick = 1; tick <= expected + 1; ++tick) {
      host_->window().Tick();
      QApplication::processEvents();
      const QPoint now = At();
      // The Form holds the whole-pixel place the window really stands at.
      ASSERT_EQ(form().Left(), static_cast<float>(now.x() * t)) << c.name << " tick " << tick;
      ASSERT_EQ(form().Top(), static_cast<float>(now.y() * t)) << c.name << " tick " << tick;
      if (now == before) break;
      ++moves;
      // Each move goes at least one pixel nearer on every axis still out, never away.
      EXPECT_LE(now.x(), before.x());
      EXPECT_LE(now.y(), before.y());
      if (before.x() > lastRight) {
        EXPECT_LT(now.x(), before.x()) << c.name;
      }
      if (before.y() > lastBottom) {
        EXPECT_LT(now.y(), before.y()) << c.name;
      }
      if (c.overRight == 0) {  // Left untouched
        EXPECT_EQ(now.x(), lastRight) << c.name;
      }
      EXPECT_TRUE(AllGuarded(false)) << c.name << " tick " << tick;
      before = now;
    }
    EXPECT_GE(moves, 1) << c.name;
    EXPECT_LE(moves, expected) << c.name;
    EXPECT_LE(At().x(), lastRight) << c.name;
    EXPECT_LE(At().y(), lastBottom) << c.name;
    // The tick after the last move finds the window in place.
    EXPECT_TRUE(AllGuarded(true)) << c.name;
  }
}

TEST_F(KeeperTest, TheFocusLeavesTheButtonsTheKeeperDisables) {
  ASSERT_TRUE(host_->window().FocusTo(C::Command1));
  Drag(widget().screen()->geometry().width(), 0);
  host_->window().Tick();
  QApplication::processEvents();
  ASSERT_TRUE(AllGuarded(false));
  // Past both disabled buttons to the next control of the tab order, in Qt as in the core.
  EXPECT_EQ(form().Focus(), C::Text1);
  EXPECT_EQ(QtFocus(), C::Text1);
}

TEST_F(KeeperTest, TheTimerRestsInPlaceAndADragWakesItToBringTheWindowBack) {
  EXPECT_EQ(host_->timer().interval(), 10);
  host_->SetTicking(DesktopHost::Ticking::RestWhenInPlace);
  QTRY_VERIFY_WITH_TIMEOUT(!host_->timer().isActive(), 2000);  // in place: nothing to tick for
  const int rightLimit = widget().screen()->geometry().width() - widget().frameGeometry().width();
  Drag(rightLimit + 50, 0);
  EXPECT_TRUE(host_->timer().isActive()) << "the move itself starts the ticking again";
  QTRY_VERIFY_WITH_TIMEOUT(At().x() <= rightLimit && AllGuarded(true), 10000);
  QTRY_VERIFY_WITH_TIMEOUT(!host_->timer().isActive(), 2000);
  EXPECT_TRUE(AllGuarded(true));
}

TEST_F(KeeperTest, ReEnablingWhatIsEnabledRepaintsNothing) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  QTest::qWait(50);  // let the start-up painting settle
  for (C id : kGuarded) control(id)->installEventFilter(&counter);
  for (int i = 0; i < 20; ++i) {
    host_->window().Tick();
    QApplication::processEvents();
  }
  QTest::qWait(30);
  EXPECT_EQ(counter.paints, 0);
  EXPECT_TRUE(AllGuarded(true));
  for (C id : kGuarded) control(id)->removeEventFilter(&counter);
}

// The prompt's answer that is the problem's value, every digit of it.
Answer RightAnswer(Form& form) {
  return [&form](QWidget* dialog) {
    Type(QString::fromStdString(form.CorrectAnswer.PlainText()))(dialog);
  };
}

TEST_F(DesktopTest, ADrillStartedWithTheMouseRunsToItsSummary) {
  ASSERT_TRUE(host_->window().FocusTo(C::Text7));
  QTest::keyClick(control(C::Text7), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(control(C::Text7), "2");
  QStringList problems;
  answerer_.onOpen = [&](const SeenDialog& d) {
    if (d.isPrompt) problems << QString::fromStdString(Utf8FromCp1251(form().Text(C::Text8)));
  };
  // Two problems: one right, one wrong, each told; then the summary.
  answerer_.answers = {RightAnswer(form()), PressOk(), Type("-0.5e-30"), PressOk(), PressOk()};
  QTest::mouseClick(control(C::Command2), Qt::LeftButton);

  ASSERT_EQ(answerer_.seen.size(), 5u);
  for (int i : {0, 2}) {
    EXPECT_TRUE(answerer_.seen[i].isPrompt);
    EXPECT_EQ(answerer_.seen[i].title, "Tallyquin");
    EXPECT_EQ(answerer_.seen[i].text, "Введите ответ пжлста");
  }
  ASSERT_EQ(problems.size(), 2);
  for (const QString& p : problems) EXPECT_TRUE(p.endsWith('=')) << p.toStdString();
  EXPECT_EQ(answerer_.seen[1].text, "Правильно !!!");
  EXPECT_EQ(answerer_.seen[1].title, "zolv");
  EXPECT_TRUE(answerer_.seen[3].text.endsWith(", а не -0.5e-30"));
  const QString summary = answerer_.seen[4].text;
  EXPECT_TRUE(summary.startsWith("Вы решили 2 примеров\nза ")) << summary.toStdString();
  EXPECT_TRUE(summary.endsWith("Правильно решено 1  ( 50%).")) << summary.toStdString();
  EXPECT_EQ(form().Text(C::Text8), "");
  EXPECT_EQ(form().CorrectCount, 1);
}

}  // namespace
}  // namespace tq::desktop::test
