#include "runtime/codes.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(Codes, CharFromCodeAndBack) {
  for (int code = 0; code <= 255; ++code) {
    const std::string c = CharFromCode(code);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(CodeOfChar(c), code);
  }
  EXPECT_EQ(CharFromCode(13), "\r");
  EXPECT_EQ(CharFromCode(48 + 2), "2");
  EXPECT_EQ(CharFromCode(-1), "");
  EXPECT_EQ(CharFromCode(256), "");
  EXPECT_EQ(CodeOfChar(""), 0);
  EXPECT_EQ(CodeOfChar("Owl"), 79);
}

TEST(Codes, Cp1251OfRussianTexts) {
  // "Я" is 0xDF, "а" 0xE0, "ё" 0xB8, "Ё" 0xA8, "№" 0xB9, "—" 0x97.
  EXPECT_EQ(Cp1251FromUtf8("Яаё"), "\xDF\xE0\xB8");
  EXPECT_EQ(Cp1251FromUtf8("Ё№—"), "\xA8\xB9\x97");
  EXPECT_EQ(Cp1251FromUtf8("Правильно !!!").size(), 13u);
  EXPECT_EQ(Utf8FromCp1251(Cp1251FromUtf8("Вы решили 10 примеров")), "Вы решили 10 примеров");
}

TEST(Codes, RoundTripOfEveryCharacter) {
  for (int code = 0; code <= 255; ++code) {
    if (code == 0x98) continue;
    const std::string byte = CharFromCode(code);
    EXPECT_EQ(Cp1251FromUtf8(Utf8FromCp1251(byte)), byte) << code;
  }
  EXPECT_EQ(Utf8FromCp1251("\x98"), "?");
}

TEST(Codes, UnmappableAndInvalidBecomeQuestionMarks) {
  EXPECT_EQ(Cp1251FromUtf8("ä"), "?");  // Latin letter with no code
  EXPECT_EQ(Cp1251FromUtf8("😀"), "?");  // outside the basic plane
  EXPECT_EQ(Cp1251FromUtf8("a\xFF"
                           "b"),
            "a?b");                                  // not UTF-8
  EXPECT_EQ(Cp1251FromUtf8("\xC3"), "?");            // cut short
  EXPECT_EQ(Cp1251FromUtf8("\xC0\xAF"), "??");       // overlong
  EXPECT_EQ(Cp1251FromUtf8("\xED\xA0\x80"), "???");  // a surrogate
}

}  // namespace
}  // namespace tq
