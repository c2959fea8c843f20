#pragma once
// The text of a pupil's results card NAME.xls: the five heading lines, the signature line, the
// result row of 11 cells and the three closing lines. Pure text; reading and writing the file
// is the card's (card/pupil_card.h).

#include <string>
#include <string_view>
#include <vector>

namespace tq {

// Line 2 of every card: 50 plain ASCII characters that close the cell line 1 leaves open. The
// character set it declares lets spreadsheet programs and browsers show Cyrillic comments.
inline constexpr std::string_view kCardSignatureLine =
    "<meta charset=\"windows-1251\"><b>Tallyquin</b></td>";

// The line that ends the results table; the first line equal to it ends a card's results.
inline constexpr std::string_view kResultsEndLine = "</table>";

// How many lines the heading has.
inline constexpr size_t kCardHeadingLines = 5;

// Lines 1 to 5 of the card of `pupilName`.
std::vector<std::string> CardHeading(const std::string& pupilName);
// The three lines after the results: "</table>", "</td></tr></table>", "</html>".
std::vector<std::string> CardClosingLines();
// A whole card without rows: the heading and the closing lines.
std::vector<std::string> EmptyCard(const std::string& pupilName);

// One result row: kRowStart, the cells joined by kCellJoin, kRowEnd.
inline constexpr std::string_view kRowStart = "<tr><td>";
inline constexpr std::string_view kCellJoin = "</td><td>";
inline constexpr std::string_view kRowEnd = "</td></tr>";
std::string ResultRow(const std::vector<std::string>& cells);
// Whether a line is a whole result row: it begins and ends as ResultRow makes it.
bool IsWholeRow(std::string_view line);

// A text the pupil typed, made safe for a cell: "&", "<" and ">" become "&amp;", "&lt;" and
// "&gt;", so the page shows it as typed and it cannot add markup; a CR or LF becomes a blank,
// which a browser shows alike, so the row stays one line of the file.
std::string CellText(std::string_view typed);

}  // namespace tq
