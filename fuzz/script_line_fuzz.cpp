// Fuzz target: the script language's line parser and the transcript's texts. Any line splits
// into a word and an argument; escapes only shorten a text; quoting gives one line of valid
// UTF-8 in quotes; the transcript's float and double texts name each number exactly; the code
// page conversion round-trips every byte but the one without a character.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"
#include "script/script_line.h"

namespace {

using namespace tq;
using namespace tq::script;

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    if ((c >= 0x80 && c < 0xC0) || c >= 0xF8 || s.size() - i < extra + 1) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

void Line(std::string_view line) {
  const auto command = ParseLine(line);
  if (!command) {
    FUZZ_CHECK(line.empty() || line[0] == '#');
  } else {
    FUZZ_CHECK(command->word.find(' ') == std::string::npos);
    FUZZ_CHECK(command->hasText == (line.find(' ') != std::string_view::npos));
    FUZZ_CHECK(line.substr(0, command->word.size()) == command->word);
    FUZZ_CHECK(command->text.size() + command->word.size() + (command->hasText ? 1 : 0) <=
               line.size());
  }
  FUZZ_CHECK(Unescape(line).size() <= line.size());

  for (const std::string& word : Words(line)) {
    FUZZ_CHECK(!word.empty() && word.find(' ') == std::string::npos);
    const auto number = ReadScriptNumber(word);
    if (number) FUZZ_CHECK(std::isfinite(*number) && *number == ParseNumber(word));
  }
  if (const auto ms = ReadClock(line)) FUZZ_CHECK(*ms >= 0 && *ms < 24LL * 3600 * 1000);
}

void Texts(std::string_view cp1251) {
  const std::string quoted = Quoted(cp1251);
  FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
  FUZZ_CHECK(quoted.find_first_of("\r\n\t") == std::string::npos);
  FUZZ_CHECK(ValidUtf8(quoted));

  std::string expected(cp1251);
  for (char& c : expected)
    if (c == '\x98') c = '?';
  const std::string utf8 = Utf8FromCp1251(cp1251);
  FUZZ_CHECK(ValidUtf8(utf8));
  FUZZ_CHECK(Cp1251FromUtf8(utf8) == expected);
  // Arbitrary bytes as UTF-8: one code (or "?") per character, never more bytes than given.
  FUZZ_CHECK(Cp1251FromUtf8(cp1251).size() <= cp1251.size());
}

void Numbers(const uint8_t* data, size_t size) {
  if (size >= 8) {
    double d;
    std::memcpy(&d, data, 8);
    if (std::isfinite(d)) {
      // Any double a script may hold, written as the shortest text that reads back as it.
      char text[64];
      const auto written = std::to_chars(text, text + sizeof text, d);
      const auto back = ReadScriptNumber(std::string_view(text, written.ptr - text));
      FUZZ_CHECK(back && *back == d);
    }
  }
  if (size >= 4) {
    float f;
    std::memcpy(&f, data + size - 4, 4);
    if (std::isfinite(f)) {
      const auto back = ReadScriptNumber(FloatText(f));
      FUZZ_CHECK(back && RoundToFloat(*back) == f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Line(text);
  Texts(text);
  Numbers(data, size);
  return 0;
}
