/*
 * Holds the fixed starting layout of the window, one row per control, and answers questions about
 * it: a control's row, the control with a given name, and whether a control can ever hold the
 * focus. The table is constant, so what a handler or the pupil changes later lives in the Form and
 * never shows here. LayoutOf uses the id's numeric value as the row index, so the rows must stand
 * in the order of the ControlId enumerators; a row out of place would hand one control another's
 * place, text and flags. The tab column runs from 0 to 17 in row order, with -1 for the line and
 * the timer, which have no tab place.
 */
#include "form/layout.h"

namespace tq {

namespace {
using K = ControlKind;
using A = Alignment;
using B = Border;
// An empty value for the colour columns: the row names no colour of its own, which is not the same
// as the colour value 0.
constexpr std::nullopt_t none = std::nullopt;
}  // namespace

// clang-format off
const std::array<ControlLayout, kControlCount> kLayout = {{
  // id                  name        kind         left  top   width height text                                              tab enabled visible multi align      border     background   foreground  bold
  {ControlId::Text2,    "Text2",    K::TextField, 120,  480, 1455, 285, "Кол-во знаков",                                   0,  false, true,  false, A::Left,   B::Single, none,        none,       false},
  {ControlId::Text3,    "Text3",    K::TextField, 120,  840, 1455, 285, "Кол-во пар",                                      1,  false, true,  false, A::Left,   B::Single, none,        none,       false},
  {ControlId::Text4,    "Text4",    K::TextField, 120, 1200, 1455, 285, "Кол-во примеров",                                 2,  false, true,  false, A::Left,   B::Single, none,        none,       false},
  {ControlId::Text5,    "Text5",    K::TextField, 1680, 480,  375, 285, "2",                                               3,  true,  true,  false, A::Center, B::Single, none,        none,       false},
  {ControlId::Text6,    "Text6",    K::TextField, 1680, 840,  375, 285, "4",                                               4,  true,  true,  false, A::Center, B::Single, none,        none,       false},
  {ControlId::Text7,    "Text7",    K::TextField, 1680,1200,  375, 285, "10",                                              5,  true,  true,  false, A::Center, B::Single, none,        none,       false},
  {ControlId::Command1, "Command1", K::Button,   2160,  480, 1575, 495, "Сохранить",                                       6,  true,  true,  false, A::Center, B::None,   0x0000FFFFu, none,       false},
  {ControlId::Command2, "Command2", K::Button,   2160, 1080, 1575, 375, "Начало",                                          7,  true,  true,  false, A::Center, B::None,   0x0000FF00u, none,       false},
  {ControlId::Label1,   "Label1",   K::Label,    3840,  480, 1575, 255, "Точность (0-4)",                                  8,  true,  true,  false, A::Left,   B::Single, none,        none,       false},
  {ControlId::Label2,   "Label2",   K::Label,     120,  120, 6735, 255, "Часть 1. Развитие математических способностей.", 9,  true,  true,  false, A::Center, B::Single, none,        none,       false},
  {ControlId::Text1,    "Text1",    K::TextField, 5520, 480,  255, 285, "",                                                10, true,  true,  false, A::Center, B::Single, none,        none,       false},
  {ControlId::Text8,    "Text8",    K::TextField, 120, 1800, 7215,1215, "",                                                11, true,  true,  true,  A::Left,   B::Single, 0x000080FFu, none,       true},
  {ControlId::Check2,   "Check2",   K::CheckBox, 3840,  840,  495, 255, "-",                                               12, true,  true,  false, A::Left,   B::None,   none,        none,       false},
  {ControlId::Check3,   "Check3",   K::CheckBox, 4440,  840,  495, 255, "/",                                               13, true,  true,  false, A::Left,   B::None,   none,        none,       false},
  {ControlId::Label3,   "Label3",   K::Label,    3840, 1200,  495, 255, "Вы:",                                             14, true,  true,  false, A::Right,  B::None,   0x00C0C0FFu, none,       true},
  {ControlId::Label4,   "Label4",   K::Label,    4320, 1200, 1815, 255, "Инкогнито",                                       15, true,  true,  false, A::Center, B::None,   0x00C0C0FFu, none,       true},
  {ControlId::File1,    "File1",    K::FileList, 6360,  480, 1095, 675, "",                                                16, true,  false, false, A::Left,   B::None,   none,        none,       false},
  {ControlId::Label5,   "Label5",   K::Label,     120, 3000, 7215, 255, "Tallyquin — тренажёр устного счёта для одного ученика", 17, true, true, false, A::Left, B::None, 0x00E0E0E0u, 0x00595959u, false},
  {ControlId::Line1,    "Line1",    K::Line,      120, 1680, 7200,   0, "",                                                -1, true,  true,  false, A::Left,   B::None,   none,        none,       false},
  {ControlId::Timer1,   "Timer1",   K::Timer,       0,    0,    0,   0, "",                                                -1, true,  false, false, A::Left,   B::None,   none,        none,       false},
}};
// clang-format on

const ControlLayout& LayoutOf(ControlId id) { return kLayout[static_cast<size_t>(id)]; }

// Compares the whole name, case included: "Text5" gives ControlId::Text5, while "text5" or an
// empty name gives nothing.
std::optional<ControlId> ControlByName(std::string_view name) {
  // A match returns the id written in the row, not the row's position, so this lookup would
  // survive a reordering of the table that LayoutOf would not.
  for (const auto& c : kLayout)
    if (c.name == name) return c.id;
  // An unknown name is an ordinary outcome, so the caller must test the result before using it.
  return std::nullopt;
}

// Judges by the layout alone, so the answer for a control is the same for the whole run. Whether
// it can take the focus at this moment also depends on its current enabled flag, which
// Form::CanTakeFocus takes into account.
bool IsFocusable(ControlId id) {
  const auto& c = LayoutOf(id);
  // These are the starting flags: a control disabled or hidden in the table stays unfocusable here
  // even if Form::SetEnabled turns it on later.
  if (!c.enabled || !c.visible) return false;  // Text2 to Text4 are disabled for good
  // A tab number alone does not make a control focusable: Label1 is enabled, visible and has tab
  // place 8, yet gives false because of its kind.
  return c.kind == ControlKind::TextField || c.kind == ControlKind::Button ||
         c.kind == ControlKind::CheckBox;
}

}  // namespace tq
