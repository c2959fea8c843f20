/*
 * Checks the pieces that read and write script lines: splitting a line into word and text,
 * escaping, and strict reading of numbers and clock times, where a malformed text gives no value.
 */
#include "script/script_line.h"

#include <gtest/gtest.h>

namespace tq::script {
namespace {

TEST(ScriptLine, WordAndText) {
  EXPECT_FALSE(ParseLine(""));
  EXPECT_FALSE(ParseLine("# a comment"));
  auto c = ParseLine("type Text5  9 ");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->word, "type");
  EXPECT_EQ(c->text, "Text5  9 ");
  c = ParseLine("reply");
  EXPECT_EQ(c->word, "reply");
  EXPECT_FALSE(c->hasText);
  // One blank after the word is enough to give a text, though an empty one; hasText keeps the two
  // cases apart.
  c = ParseLine("reply ");
  EXPECT_TRUE(c->hasText);
  EXPECT_EQ(c->text, "");
}

TEST(ScriptLine, Escapes) {
  // An escape it does not know, here \n, and a lone backslash at the end stay as written.
  EXPECT_EQ(Unescape(R"(a\rb\tc\\d\ne\)"), "a\rb\tc\\d\\ne\\");
  EXPECT_EQ(Quoted("a\"b\\c\r\n\t"), R"("a\"b\\c\r\n\t")");
  EXPECT_EQ(Quoted("\xC4\xE0"), "\"Да\"");
}

TEST(ScriptLine, Numbers) {
  EXPECT_EQ(FloatText(-1748.1500244140625f), "-1748.15002");
  EXPECT_EQ(FloatText(7959.0f), "7959");
  EXPECT_EQ(FloatText(7919.640137f), "7919.64014");
  EXPECT_EQ(ReadScriptNumber("0.5"), 0.5);
  EXPECT_EQ(ReadScriptNumber("1e-3"), 0.001);
  EXPECT_FALSE(ReadScriptNumber("x"));
  EXPECT_FALSE(ReadScriptNumber(""));
}

TEST(ScriptLine, Clock) {
  EXPECT_EQ(ReadClock("10:00:00"), 36000000);
  // The fraction is scaled to milliseconds: 43,200,000 + 1,000 + 500. It takes one to three
  // digits.
  EXPECT_EQ(ReadClock("12:00:01.5"), 43201500);
  EXPECT_EQ(ReadClock("23:59:59.999"), 86399999);
  EXPECT_FALSE(ReadClock("24:00:00"));
  EXPECT_FALSE(ReadClock("10:60:00"));
  EXPECT_FALSE(ReadClock("10:00"));
  EXPECT_FALSE(ReadClock("10:00:00."));
  EXPECT_FALSE(ReadClock("10:00:00.1234"));
}

}  // namespace
}  // namespace tq::script
