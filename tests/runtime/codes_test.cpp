#include "runtime/codes.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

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

// The C library's own Windows-1251 table, which was written apart from ours: the UTF-8 of one
// byte, none where the table has no character for it.
std::optional<std::string> LibraryUtf8Of(unsigned char byte) {
  const iconv_t cd = ::iconv_open("UTF-8", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  ::iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return std::nullopt;
  return std::string(out, static_cast<size_t>(outPtr - out));
}

// Every one of the 256 codes against the independent table, both ways, so that two letters
// swapped, or one mistyped, show.
// The one check of UTF-8 that the teacher's programs share: what counts as a character, and
// the forms that are not UTF-8 though they look like it.
TEST(Codes, Utf8LengthCountsCharactersOfValidUtf8Only) {
  const struct {
    const char* name;
    std::string text;
    std::optional<size_t> length;
  } cases[] = {
      {"empty", "", 0},
      {"ASCII", "abc", 3},
      {"Russian", "Привет", 6},
      {"four bytes", "\xF0\x9F\x98\x80", 1},
      {"the last code point", "\xF4\x8F\xBF\xBF", 1},
      {"beyond the last code point", "\xF4\x90\x80\x80", std::nullopt},
      {"overlong two bytes", "\xC0\xAF", std::nullopt},
      {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
      {"cut off", "\xD0", std::nullopt},
      {"a stray continuation", "a\x80", std::nullopt},
      {"Windows-1251", "\xCF\xF0\xE8", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Length(c.text), c.length) << c.name;
}

TEST(Codes, EveryCodeAgreesWithTheCLibrarysTable) {
  const iconv_t probe = ::iconv_open("UTF-8", "CP1251");
  if (probe == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no CP1251";
  ::iconv_close(probe);
  int unmapped = 0;
  for (int code = 0; code <= 255; ++code) {
    const std::string byte = CharFromCode(code);
    const auto utf8 = LibraryUtf8Of(static_cast<unsigned char>(code));
    if (!utf8) {
      ++unmapped;
      EXPECT_EQ(Utf8FromCp1251(byte), "?") << "code " << code;
      continue;
    }
    EXPECT_EQ(Utf8FromCp1251(byte), *utf8) << "code " << code;
    EXPECT_EQ(Cp1251FromUtf8(*utf8), byte) << "code " << code;
  }
  EXPECT_EQ(unmapped, 1);  // 0x98 alone
}

}  // namespace
}  // namespace tq
