// The upper limits of the three count fields, as the handlers apply them and as the window runs
// them when the focus leaves a field.

#include <gtest/gtest.h>

#include <vector>

#include "settings/settings.h"
#include "tests/support/rig.h"
#include "window/window.h"

namespace tq {
namespace {

using test::W;

// Every text a handler sets, in order.
struct TextLog final : FormObserver {
  // Kept in the order of the calls, so a test can tell the limit being set from the rewriting that
  // follows it.
  std::vector<std::pair<ControlId, std::string>> set;
  void TextSet(ControlId id, const std::string& text) override { set.emplace_back(id, text); }
};

struct LimitCase {
  const char* name;
  ControlId field;
  const char* typed;
  bool tooSteep;      // "Слишком круто" is shown
  const char* ended;  // the field's text afterwards
};

// The handler that runs when a count field loses the focus.
using Handler = void (*)(Context&);
Handler LostFocusOf(ControlId field) {
  const struct {
    ControlId field;
    Handler lostFocus;
  } kCountFields[] = {{ControlId::Text5, Text5_LostFocus},
                      {ControlId::Text6, Text6_LostFocus},
                      {ControlId::Text7, Text7_LostFocus}};
  for (const auto& f : kCountFields)
    if (f.field == field) return f.lostFocus;
  // The test goes on after this failure, so the caller still gets a handler it can call, one that
  // does nothing.
  ADD_FAILURE() << "no count field";
  return [](Context&) {};
}

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

// The handler reads the number that begins the text and compares it with the field's limit. For
// "4.01" in Text5 it shows the message, sets "4", then sets the plain text of that again, which
// makes two entries in the log. For "003" there is no message and one entry, "3".
TEST_P(LimitTest, AppliesTheLimitThenRewritesTheText) {
  const LimitCase& c = GetParam();
  test::Harness h;
  TextLog log;
  // Attached before the typing, yet the counts below cover only what the handler sets, so they
  // rely on typing not being reported as a set text.
  h.form.SetObserver(&log);
  h.form.PupilTypes(c.field, c.typed);
  std::string textWhileMessageOpen;
  // Looks at the field at the moment the message opens; once the handler has returned, the order
  // of message and limit could no longer be seen.
  h.dialogs.onOpen = [&](const test::ShownDialog&) { textWhileMessageOpen = h.form.Text(c.field); };
  // The answer has to be waiting beforehand, because the handler opens the message and finishes
  // within a single call.
  if (c.tooSteep) h.dialogs.buttons.push_back(MessageAnswer::Ok);

  LostFocusOf(c.field)(h.context);

  EXPECT_EQ(h.form.Text(c.field), c.ended);
  if (c.tooSteep) {
    ASSERT_EQ(h.dialogs.shown.size(), 1u);
    const auto& shown = h.dialogs.shown[0];
    EXPECT_EQ(shown.text, W("Слишком круто"));
    EXPECT_EQ(shown.style, MessageStyle::Plain);
    EXPECT_EQ(shown.title, "zolv");
    EXPECT_EQ(textWhileMessageOpen, c.typed) << "the limit goes in after the message closes";
    // The limit, then the plain text of it.
    ASSERT_EQ(log.set.size(), 2u);
    EXPECT_EQ(log.set[0].second, c.ended);
  } else {
    EXPECT_TRUE(h.dialogs.shown.empty());
    ASSERT_EQ(log.set.size(), 1u) << "the text is rewritten even when it is within the limit";
  }
  for (const auto& [id, text] : log.set) EXPECT_EQ(id, c.field);
  EXPECT_EQ(log.set.back().second, c.ended);
}

// The limits are 4, 10 and 40, and a value equal to its limit passes without a message. Only the
// leading number counts, so "9 digits" is 9 and too steep, while "abc" and an empty field become
// 0. Fractions are kept, and -5 stays because only the top is limited.
INSTANTIATE_TEST_SUITE_P(
    Fields, LimitTest,
    ::testing::Values(LimitCase{"FourStaysFour", ControlId::Text5, "4", false, "4"},
                      LimitCase{"JustAboveFour", ControlId::Text5, "4.01", true, "4"},
                      LimitCase{"Five", ControlId::Text5, "5", true, "4"},
                      LimitCase{"NineWithTrailingText", ControlId::Text5, "9 digits", true, "4"},
                      LimitCase{"HugeNumber", ControlId::Text5, "1e308", true, "4"},
                      LimitCase{"LeadingZeros", ControlId::Text5, "003", false, "3"},
                      LimitCase{"Fraction", ControlId::Text5, "2.5", false, "2.5"},
                      LimitCase{"LetterAfterNumber", ControlId::Text5, "2x", false, "2"},
                      LimitCase{"Letters", ControlId::Text5, "abc", false, "0"},
                      LimitCase{"Empty", ControlId::Text5, "", false, "0"},
                      LimitCase{"NoLowerLimit", ControlId::Text5, "-5", false, "-5"},
                      LimitCase{"LeadingBlank", ControlId::Text6, " 7", false, "7"},
                      LimitCase{"TenStaysTen", ControlId::Text6, "10", false, "10"},
                      LimitCase{"AboveTen", ControlId::Text6, "10.5", true, "10"},
                      LimitCase{"FortyStaysForty", ControlId::Text7, "40", false, "40"},
                      LimitCase{"AboveForty", ControlId::Text7, "41", true, "40"},
                      LimitCase{"ExponentAboveForty", ControlId::Text7, "1e3", true, "40"}),
    [](const auto& info) { return std::string(info.param.name); });

class LimitsInTheWindow : public ::testing::Test {
 protected:
  test::Harness h;
  // Built on the harness's services, so it must be declared after the harness.
  Window window{h.services};
};

TEST_F(LimitsInTheWindow, Text1HasNoLimitAndNoHandler) {
  window.Start();
  for (const char* typed : {"9", "-1", " 12x"}) {
    window.FocusTo(ControlId::Text1);
    window.form().PupilTypes(ControlId::Text1, typed);
    // Moving on makes Text1 lose the focus, the moment when a count field would be rewritten. "
    // 12x" would become "12" there, but here it must stay exactly as typed.
    window.FocusTo(ControlId::Text5);
    EXPECT_EQ(window.form().Text(ControlId::Text1), typed);
  }
  EXPECT_TRUE(h.dialogs.shown.empty());
}

TEST_F(LimitsInTheWindow, LeavingACountFieldRunsItsLimitBeforeTheButton) {
  window.Start();
  window.form().PupilTypes(ControlId::Text5, "9");
  h.dialogs.buttons.push_back(MessageAnswer::Ok);
  window.Click(ControlId::Command1);  // takes the focus first, then saves
  EXPECT_EQ(window.form().Text(ControlId::Text5), "4");
  ASSERT_EQ(h.dialogs.shown.size(), 1u);
  // The save ran after the limit, so it stored 4.
  EXPECT_EQ(h.folder.Read("zolv.cfg").substr(0, 1), "h");
}

TEST_F(LimitsInTheWindow, AValueLoadedAboveItsLimitComesDownOnlyWhenItsFieldLosesTheFocus) {
  // Each count is stored as one byte, 100 above its value: x is 120 and gives 20, and C8 is 200
  // and gives 100. The literal is split after the second C8 because a hex escape takes in every
  // hex digit that follows, and d is one.
  h.folder.Write("zolv.cfg",
                 "x\xc8\xc8"
                 "ddd\r\nAnn\r\n");  // 20, 100, 100
  window.Start();
  EXPECT_EQ(window.form().Text(ControlId::Text5), "20");
  EXPECT_EQ(window.form().Text(ControlId::Text6), "100");
  EXPECT_TRUE(h.dialogs.shown.empty()) << "loading applies no limit";

  // One answer for each field left: a single Tab may open one message only, and the next answer is
  // added just before the next Tab.
  h.dialogs.buttons.push_back(MessageAnswer::Ok);
  window.Tab();  // Text5 -> Text6
  EXPECT_EQ(window.form().Text(ControlId::Text5), "4");
  EXPECT_EQ(window.form().Text(ControlId::Text6), "100") << "not yet left";
  EXPECT_EQ(h.dialogs.shown.size(), 1u);

  h.dialogs.buttons.push_back(MessageAnswer::Ok);
  window.Tab();  // Text6 -> Text7
  EXPECT_EQ(window.form().Text(ControlId::Text6), "10");
  // Text7 holds 100, above its limit of 40, but it has only just gained the focus, so it keeps its
  // value and the count of messages stays at two.
  EXPECT_EQ(window.form().Text(ControlId::Text7), "100");
  EXPECT_EQ(h.dialogs.shown.size(), 2u);
}

}  // namespace
}  // namespace tq
