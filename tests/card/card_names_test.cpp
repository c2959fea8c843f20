// The pupil-name rule and the card's file names, which sign-in, the card and the class report
// share.

#include <gtest/gtest.h>

#include "card/card_names.h"

namespace tq::test {
namespace {

// The limits are tried on both sides: "abcdefghijkl" has 12 letters and passes, and one letter
// more fails. In ASCII "[" follows "Z" and "`" precedes "a", so a single range check from "A" to
// "z" would let both in.
TEST(CardNames, PupilNamesAreOneToTwelveLatinLetters) {
  for (const char* good : {"A", "Owl", "abcdefghijkl", "ZZ"})
    EXPECT_TRUE(IsPupilName(good)) << good;
  for (const char* bad :
       {"", "abcdefghijklm", "Owl2", "O w", "\xCE\xEB\xFF", "a_b", "a.b", "[", "`"})
    EXPECT_FALSE(IsPupilName(bad)) << bad;
}

TEST(CardNames, EachFileNamesItsPupilAndNoOther) {
  EXPECT_EQ(CardFileName("Owl"), "Owl.xls");
  EXPECT_EQ(CopyFileName("Owl"), "Owl_.xls");
  EXPECT_EQ(BesideFileName("Owl"), "Owl.xls.new");
  const struct {
    const char* file;
    const char *card, *copy, *beside;  // the pupil each reading finds, or none
  } cases[] = {
      {"Owl.xls", "Owl", nullptr, nullptr},
      {"Owl_.xls", nullptr, "Owl", nullptr},
      {"Owl.xls.new", nullptr, nullptr, "Owl"},
      {"Owl.XLS", nullptr, nullptr, nullptr},
      {".xls", nullptr, nullptr, nullptr},
      {"Owl2.xls", nullptr, nullptr, nullptr},
      {"abcdefghijklm.xls", nullptr, nullptr, nullptr},
  };
  // A missing pupil becomes "-", which is no letter and so can't be mistaken for a pupil found.
  // "Owl_.xls" is no card, because "Owl_" breaks the letters-only rule.
  auto pupil = [](const std::optional<std::string>& p) { return p ? *p : std::string("-"); };
  for (const auto& c : cases) {
    EXPECT_EQ(pupil(PupilOfCard(c.file)), c.card ? c.card : "-") << c.file;
    EXPECT_EQ(pupil(PupilOfCopy(c.file)), c.copy ? c.copy : "-") << c.file;
    EXPECT_EQ(pupil(PupilOfBeside(c.file)), c.beside ? c.beside : "-") << c.file;
  }
}

}  // namespace
}  // namespace tq::test
