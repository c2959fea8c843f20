#pragma once
// The script language of the driver, apart from running it: splitting a line into its command
// word and argument text, the argument's escapes, and the transcript's quoting and numbers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::script {

struct Command {
  std::string word;
  std::string text;      // everything after the single blank that follows the word, unescaped
  bool hasText = false;  // a blank followed the word
};

// No value for a line to skip (empty, or starting with "#").
std::optional<Command> ParseLine(std::string_view line);

// "\r", "\t" and "\\" stand for CR, tab and one backslash; any other backslash as written.
std::string Unescape(std::string_view text);

// The text (Windows-1251) in double quotes, with \" \\ \r \n \t escaped, as UTF-8.
std::string Quoted(std::string_view cp1251);

// Numbers of the transcript: floats with 9 significant digits (%g style), enough to read back
// as the same float.
std::string FloatText(float value);

// Blank-separated words of an argument.
std::vector<std::string> Words(std::string_view text);

// A decimal number of a script argument (an exponent allowed), the whole word.
std::optional<double> ReadScriptNumber(std::string_view word);

// "HH:MM:SS" or "HH:MM:SS.fff": milliseconds since midnight.
std::optional<long long> ReadClock(std::string_view text);

}  // namespace tq::script
