/*
 * Builds a results card as a list of lines without line ends, and tells whole result rows from
 * other lines. An empty card is the heading followed directly by the closing lines; rows belong
 * between the two. ResultRow joins its cells unchanged, so typed text must go through CellText
 * first, or its markup would break the row.
 */
#include "card/card_format.h"

namespace tq {

std::vector<std::string> CardHeading(const std::string& pupilName) {
  return {
      "<html><title>" + pupilName + "____Tallyquin</title><table><tr><td>&nbsp</td><td>",
      std::string(kCardSignatureLine),
      "</tr><tr>&nbsp</tr><tr><td>&nbsp</td><td><h3>Table of results</h3></td></tr>",
      "<td>&nbsp</td><td><table border=2><tr><td rowspan=2>Date</td><td rowspan=2>Number</td>"
      "<td rowspan=2>Couples</td><td rowspan=2>Dig</td><td rowspan=2>+-</td>"
      "<td rowspan=2>*/</td><td colspan=3>Solved</td><td rowspan=2>Time</td>"
      "<td rowspan=2>Comments</td></tr>",
      "<tr><td>From</td><td>+</td><td>%</td></tr>",
  };
}

std::vector<std::string> CardClosingLines() {
  return {std::string(kResultsEndLine), "</td></tr></table>", "</html>"};
}

std::vector<std::string> EmptyCard(const std::string& pupilName) {
  std::vector<std::string> lines = CardHeading(pupilName);
  for (auto& line : CardClosingLines()) lines.push_back(std::move(line));
  return lines;
}

std::string ResultRow(const std::vector<std::string>& cells) {
  std::string row(kRowStart);
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row += kCellJoin;
    row += cells[i];
  }
  row += kRowEnd;
  return row;
}

bool IsWholeRow(std::string_view line) {
  // At least 18 characters, 8 to begin and 10 to end, so ForEachCell can subtract both lengths
  // without wrapping.
  return line.size() >= kRowStart.size() + kRowEnd.size() && line.starts_with(kRowStart) &&
         line.ends_with(kRowEnd);
}

std::string CellText(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  // One pass over the input, so the "&" of an entity just written is not escaped again: "a<b"
  // gives "a&lt;b". CR LF gives two blanks.
  for (const char c : typed) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r':
      case '\n': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace tq
