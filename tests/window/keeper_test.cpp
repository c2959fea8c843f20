#include "window/keeper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tests/support/rig.h"

namespace tq {
namespace {

constexpr ControlId kGuarded[] = {ControlId::Command1, ControlId::Command2, ControlId::Label3,
                                  ControlId::Label4};

bool AllGuarded(const Form& form, bool enabled) {
  for (ControlId id : kGuarded)
    if (form.Enabled(id) != enabled) return false;
  return true;
}

// Ticks until the window stops moving; the number of ticks that moved it.
int MovesUntilInPlace(test::Harness& h, int limit = 1000) {
  int moves = 0;
  for (int i = 0; i < limit; ++i) {
    const float left = h.form.Left(), top = h.form.Top();
    Timer1_Timer(h.context);
    if (h.form.Left() == left && h.form.Top() == top) return moves;
    ++moves;
    EXPECT_TRUE(AllGuarded(h.form, false)) << "controls disabled while the window moves";
  }
  return -1;
}

TEST(Keeper, WorkedExampleFromTheRightEdge) {
  test::Harness h;
  h.form.HostScreen(14560, 11520);  // right limit 7000
  h.form.HostMoved(8000, 0);
  const float expected[] = {7959.0f, 7919.640137f, 7881.854492f, 7845.580078f};
  for (float left : expected) {
    Timer1_Timer(h.context);
    EXPECT_FLOAT_EQ(h.form.Left(), left);
  }
  for (int tick = 5; tick <= 91; ++tick) Timer1_Timer(h.context);
  EXPECT_EQ(h.form.Left(), 6999.969238f);
  EXPECT_TRUE(AllGuarded(h.form, false));
  Timer1_Timer(h.context);  // the 92nd tick
  EXPECT_EQ(h.form.Left(), 6999.969238f);
  EXPECT_TRUE(AllGuarded(h.form, true));
}

TEST(Keeper, EdgeCases) {
  // The driver's window is 7560 x 3765 twips; on a 15360 x 11520 screen the right limit is 7800
  // and the bottom limit 11520 - 3765 - 2000 = 5755.
  const struct {
    const char* name;
    float left, top;
    int moves;
    float finalLeft, finalTop;  // NaN: only checked to be in place
  } cases[] = {
      {"exactly at both limits", 7800, 5755, 0, 7800, 5755},
      {"one twip past the right limit", 7801, 0, 1, 7800 - 0.04f, 0},
      {"one twip past the bottom limit", 0, 5756, 1, 0, 5755 - 0.04f},
      {"past the bottom only", 100, 7755, 108, 100, NAN},
      {"past both", 8800, 6755, 91, NAN, NAN},
      {"past the left and top edges", -3000, -500, 0, -3000, -500},
      {"far past the right edge", 7800 + 2000, 0, 108, NAN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Harness h;
    h.form.HostMoved(c.left, c.top);
    EXPECT_EQ(MovesUntilInPlace(h), c.moves);
    if (!std::isnan(c.finalLeft)) {
      EXPECT_NEAR(h.form.Left(), c.finalLeft, 0.001f);
    }
    if (!std::isnan(c.finalTop)) {
      EXPECT_NEAR(h.form.Top(), c.finalTop, 0.001f);
    }
    EXPECT_LE(h.form.Left(), 7800);
    EXPECT_LE(h.form.Top(), 5755);
    EXPECT_TRUE(AllGuarded(h.form, true)) << "controls back once in place";
  }
}

TEST(Keeper, PastBothLimitsMovesLeftFirstInTheSameTick) {
  test::Harness h;
  struct Recorder : FormObserver {
    std::vector<std::pair<float, float>> moves;
    std::vector<std::pair<ControlId, bool>> enabled;
    void Moved(float l, float t) override { moves.emplace_back(l, t); }
    void EnabledChanged(ControlId id, bool e) override { enabled.emplace_back(id, e); }
  } recorder;
  h.form.SetObserver(&recorder);
  h.form.HostMoved(8800, 6755);
  Timer1_Timer(h.context);
  ASSERT_EQ(recorder.moves.size(), 2u);
  EXPECT_EQ(recorder.moves[0], std::make_pair(KeeperStep(8800, 7800), 6755.0f));
  EXPECT_EQ(recorder.moves[1], std::make_pair(KeeperStep(8800, 7800), KeeperStep(6755, 5755)));
  ASSERT_EQ(recorder.enabled.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(recorder.enabled[i], std::make_pair(kGuarded[i], false));
  // At rest the ticks report nothing: enabling enabled controls is no change.
  h.form.HostMoved(0, 0);
  Timer1_Timer(h.context);
  recorder.enabled.clear();
  Timer1_Timer(h.context);
  EXPECT_TRUE(recorder.enabled.empty());
}

// A host lets the timer rest exactly when a tick would change nothing: no move, no enabled flag.
// The tick that brings the window into place leaves the controls disabled, so that one is not
// yet rest; nor is a window in place with any guarded control still disabled.
TEST(Keeper, AtRestExactlyWhenATickWouldChangeNothing) {
  struct Recorder : FormObserver {
    int changes = 0;
    void Moved(float, float) override { ++changes; }
    void EnabledChanged(ControlId, bool) override { ++changes; }
  };
  // Limits 7800 and 5755 on the driver's screen; positions around them on both axes.
  const float lefts[] = {-3000, 0, 7799, 7800, 7800.5f, 7801, 8800};
  const float tops[] = {-500, 0, 5755, 5756, 7755};
  int restsSeen = 0, movesIntoPlace = 0;
  for (float left : lefts) {
    for (float top : tops) {
      for (int disabled = 0; disabled <= 4; ++disabled) {  // the first `disabled` guarded
        test::Harness h;
        h.form.HostMoved(left, top);
        for (int i = 0; i < disabled; ++i) h.form.SetEnabled(kGuarded[i], false);
        Recorder recorder;
        h.form.SetObserver(&recorder);
        // Tick until rest, checking the rule at every step.
        for (int tick = 0; tick < 200; ++tick) {
          const bool atRest = KeeperAtRest(h.form);
          const bool wasInPlace = h.form.Left() <= 7800 && h.form.Top() <= 5755;
          recorder.changes = 0;
          Timer1_Timer(h.context);
          ASSERT_EQ(atRest, recorder.changes == 0)
              << "left " << left << " top " << top << " disabled " << disabled << " tick " << tick;
          if (!wasInPlace && h.form.Left() <= 7800 && h.form.Top() <= 5755) {
            ++movesIntoPlace;
            EXPECT_FALSE(KeeperAtRest(h.form)) << "the controls are still disabled";
          }
          if (atRest) {
            ++restsSeen;
            break;
          }
        }
        EXPECT_TRUE(KeeperAtRest(h.form));
        EXPECT_TRUE(AllGuarded(h.form, true));
      }
    }
  }
  EXPECT_EQ(restsSeen, 7 * 5 * 5);
  EXPECT_GT(movesIntoPlace, 0);
}

TEST(Keeper, LimitsFollowTheScreenAtEveryTick) {
  test::Harness h;
  h.form.HostMoved(7000, 0);
  Timer1_Timer(h.context);
  EXPECT_EQ(h.form.Left(), 7000);
  h.form.HostScreen(14000, 11520);  // right limit now 6440
  Timer1_Timer(h.context);
  EXPECT_LT(h.form.Left(), 7000);
  EXPECT_TRUE(AllGuarded(h.form, false));
  // A window wider than the screen comes to rest partly off it: a negative limit.
  h.form.HostScreen(5000, 11520);
  EXPECT_GT(MovesUntilInPlace(h), 0);
  EXPECT_LE(h.form.Left(), 5000 - 7560);
}

TEST(Keeper, GivesTheFocusBackToTheControlItsDisablingMovedItFrom) {
  using C = ControlId;
  const struct {
    const char* name;
    C focus;                        // before the drag
    std::optional<C> pupilMovesTo;  // where the pupil puts the focus while the window slides
    C expected;                     // once the window is in place
  } cases[] = {
      {"the start button", C::Command2, std::nullopt, C::Command2},
      {"the save button", C::Command1, std::nullopt, C::Command1},
      {"a field the keeper does not disable", C::Text6, std::nullopt, C::Text6},
      {"moved on by the pupil meanwhile", C::Command2, C::Text7, C::Text7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Harness h;
    h.form.PlaceFocus(c.focus);
    h.form.HostMoved(7800 + 100, 0);
    Timer1_Timer(h.context);
    EXPECT_TRUE(h.form.CanTakeFocus(h.form.Focus()));  // moved off a disabled button
    if (c.pupilMovesTo) h.form.PlaceFocus(*c.pupilMovesTo);
    ASSERT_GT(MovesUntilInPlace(h), 0);
    EXPECT_TRUE(AllGuarded(h.form, true));
    EXPECT_EQ(h.form.Focus(), c.expected);
    // Dragged again later from another control: nothing of the first slide is left over.
    h.form.PlaceFocus(C::Text5);
    h.form.HostMoved(7800 + 100, 0);
    MovesUntilInPlace(h);
    EXPECT_EQ(h.form.Focus(), C::Text5);
  }
}

}  // namespace
}  // namespace tq
