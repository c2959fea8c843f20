/*
 * Turns script lines into commands and argument values, and values into transcript text. ParseLine
 * cuts off the word and passes the rest through Unescape; Words, ReadScriptNumber and ReadClock
 * work on argument text, while Quoted and FloatText write. The functions share no state, and the
 * two number readers answer malformed input with an empty optional.
 */
#include "script/script_line.h"

#include <charconv>
#include <cmath>

#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq::script {

std::optional<Command> ParseLine(std::string_view line) {
  if (line.empty() || line[0] == '#') return std::nullopt;
  Command command;
  // Only the first blank separates: "type  a" keeps one leading blank in its text, and "type " has
  // empty text but hasText set.
  const size_t blank = line.find(' ');
  command.word = std::string(line.substr(0, blank));
  if (blank != std::string_view::npos) {
    command.hasText = true;
    command.text = Unescape(line.substr(blank + 1));
  }
  return command;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to pair with and is kept.
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'r' || next == 't' || next == '\\') {
        out.push_back(next == 'r' ? '\r' : next == 't' ? '\t' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string Quoted(std::string_view cp1251) {
  std::string escaped;
  escaped.reserve(cp1251.size() + 2);
  escaped.push_back('"');
  for (char c : cp1251) {
    switch (c) {
      case '"': escaped += "\\\""; break;
      case '\\': escaped += "\\\\"; break;
      case '\r': escaped += "\\r"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      default: escaped.push_back(c);
    }
  }
  escaped.push_back('"');
  // Converted last, in one pass: the added escapes are plain ASCII, the same in both encodings.
  return Utf8FromCp1251(escaped);
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
  (void)ec;
  // to_chars writes no terminating zero, so the end pointer bounds the string.
  return std::string(buf, end);
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<double> ReadScriptNumber(std::string_view word) {
  // Refused here, so that blanks never reach ReadTypedNumber.
  if (word.empty() || word.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
  return ReadTypedNumber(word);
}

std::optional<long long> ReadClock(std::string_view text) {
  // Two digits at the given place, or -1 when missing, not digits, or not below the limit.
  auto two = [&](size_t at, int limit) -> int {
    if (at + 2 > text.size()) return -1;
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    const int v = (a - '0') * 10 + (b - '0');
    return v < limit ? v : -1;
  };
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  const int h = two(0, 24), m = two(3, 60), s = two(6, 60);
  if (h < 0 || m < 0 || s < 0) return std::nullopt;
  long long ms = 0;
  if (text.size() > 8) {
    if (text[8] != '.' || text.size() < 10 || text.size() > 12) return std::nullopt;
    // The first fraction digit is worth 100 ms: ".5" gives 500, ".05" gives 50.
    int scale = 100;
    for (size_t i = 9; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      ms += (text[i] - '0') * scale;
      scale /= 10;
    }
  }
  // "01:02:03.5" is 3723 seconds, so 3723500.
  return ((h * 60LL + m) * 60 + s) * 1000 + ms;
}

}  // namespace tq::script
