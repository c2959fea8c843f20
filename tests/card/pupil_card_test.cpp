// The card's format and its five operations on a working disk.

#include "card/pupil_card.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "card/card_format.h"
#include "tests/card/card_fixture.h"

namespace tq::test {
namespace {

TEST(CardFormat, SignatureLineIsFiftyPlainCharactersThatCloseTheOpenCell) {
  EXPECT_EQ(kCardSignatureLine, kSignature);
  ASSERT_EQ(kCardSignatureLine.size(), 50u);
  // Holds whether `char` is signed or not: a byte above 127 is negative and fails the first test,
  // or is too large and fails the second.
  for (const char c : kCardSignatureLine) EXPECT_TRUE(c >= 32 && c < 127) << int(c);
  EXPECT_TRUE(kCardSignatureLine.starts_with("<meta charset=\"windows-1251\">"));
  // The heading's first line ends in an open `<td>`, which this closes.
  EXPECT_TRUE(kCardSignatureLine.ends_with("</td>"));
}

TEST(CardFormat, CellTextEscapesMarkupAndKeepsTheRowOneLine) {
  const struct {
    const char* typed;
    const char* cell;
  } cases[] = {
      {"Usual day", "Usual day"},
      {" ", " "},
      {"<b>&", "&lt;b&gt;&amp;"},
      {"&nbsp", "&amp;nbsp"},
      {"a<script>x</script>", "a&lt;script&gt;x&lt;/script&gt;"},
      {"one\rtwo\nthree", "one two three"},
  };
  // An ampersand made by the escaping is not escaped again: `<b>&` gives `&lt;b&gt;&amp;`. A line
  // break becomes one blank, since a card is read line by line and a break would split the row in
  // two.
  for (const auto& c : cases) EXPECT_EQ(CellText(c.typed), c.cell) << c.typed;
}

TEST(PupilCard, CreateCardWritesTheEightLinesAndVerifies) {
  CardFixture b;
  b.card.CreateCard();
  // Compared as bytes, so the line ends count as well as the text. The eight lines are five of
  // heading and three of closing.
  EXPECT_EQ(b.folder.Read("Owl.xls"), Bytes(Card("Owl", {})));
  EXPECT_EQ(b.CardLines().size(), 8u);
  EXPECT_TRUE(b.card.VerifyCard());
  // The card must be the only file left, with no working file beside it.
  EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"});
  EXPECT_TRUE(b.dialogs.shown.empty());
}

TEST(PupilCard, CreateCardReplacesWhateverStoodThere) {
  CardFixture b("OWL");
  // Even a row that looks genuine is not carried over: a fresh card takes nothing from the file it
  // replaces.
  b.PutCard({"<html>", "not ours", SampleRow("old")});
  b.card.CreateCard();
  EXPECT_EQ(b.CardLines(), Card("OWL", {}));
}

TEST(PupilCard, WorkedExampleGivesTheNineLines) {
  CardFixture b;
  // The row takes its date from this clock, so it is set before the drill.
  b.clock.date = "09-01-2008";
  b.card.CreateCard();
  // The seconds are cut, not rounded: 95.6 is written as " 95".
  b.Drill("Usual day", {7, 70, 95.6f});
  const std::vector<std::string> expected = {
      "<html><title>Owl____Tallyquin</title><table><tr><td>&nbsp</td><td>",
      kSignature,
      kLine3,
      kLine4,
      kLine5,
      "<tr><td>09-01-2008</td><td>10</td><td>4</td><td>2</td><td>1</td><td> 2</td><td>10</td><td> "
      "7</td><td> 70</td><td> 95</td><td>Usual day</td></tr>",
      "</table>",
      "</td></tr></table>",
      "</html>"};
  EXPECT_EQ(b.folder.Read("Owl.xls"), Bytes(expected));
  EXPECT_FALSE(b.folder.Exists("Owl_.xls"));
  // One dialog in all, the prompt for the comment; a message of any kind would make it two.
  ASSERT_EQ(b.dialogs.shown.size(), 1u);
  const ShownDialog& prompt = b.dialogs.shown[0];
  EXPECT_TRUE(prompt.isPrompt);
  EXPECT_EQ(prompt.text, W("Комментарии (если надо)"));
  EXPECT_EQ(prompt.title, "Tallyquin");
  EXPECT_EQ(prompt.defaultText, "Usual day");
  EXPECT_FALSE(prompt.position.has_value());
}

TEST(PupilCard, BeginLeavesHeadingAndRowsOpenAndAbandonPutsTheCardBack) {
  for (const size_t n : {0u, 1u, 3u}) {
    CardFixture b;
    std::vector<std::string> rows;
    for (size_t i = 0; i < n; ++i) rows.push_back(SampleRow("row " + std::to_string(i)));
    b.PutCard(Card("Owl", rows));
    // Kept as bytes, so that abandoning must restore the card exactly and not just line for line.
    const std::string before = b.folder.Read("Owl.xls");
    b.card.BeginCardDrill();
    EXPECT_TRUE(b.card.IsOpenForDrill());
    // File number 1 stays open from the drill's start until it is finished or abandoned.
    EXPECT_TRUE(b.services.Files().IsOpen(1));
    // While the drill runs, the three closing lines are off the card, so that a new row can be
    // added right after the old ones. With three rows the card then has 5 + 3 = 8 lines.
    EXPECT_EQ(b.CardLines(), Concat(Heading("Owl"), rows)) << n;
    EXPECT_FALSE(b.folder.Exists("Owl_.xls"));
    b.card.AbandonCardDrill();
    EXPECT_FALSE(b.card.IsOpenForDrill());
    EXPECT_FALSE(b.services.Files().IsOpen(1));
    EXPECT_EQ(b.folder.Read("Owl.xls"), before) << n;
    EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"});
    EXPECT_TRUE(b.dialogs.shown.empty());
  }
}

TEST(PupilCard, RowsAreAddedOldestFirst) {
  CardFixture b;
  b.card.CreateCard();
  b.Drill("first");
  b.Drill("second");
  b.Drill("third");
  EXPECT_EQ(b.CardLines(),
            Card("Owl", {SampleRow("first"), SampleRow("second"), SampleRow("third")}));
}

// What a drill's start copies: every line before the first line equal to "</table>".
TEST(PupilCard, BeginCopiesUpToTheFirstResultsEnd) {
  const std::string r1 = SampleRow("one"), r2 = SampleRow("two");
  const struct {
    const char* name;
    std::vector<std::string> card;
    std::vector<std::string> afterAbandon;
  } cases[] = {
      {"lines after </html> are gone", Concat(Card("Owl", {r1}), {"<p>editor</p>", ""}),
       Card("Owl", {r1})},
      {"upper case does not end the results",
       Concat(Concat(Heading("Owl"), {r1, "</TABLE>", r2}), Closing()),
       Card("Owl", {r1, "</TABLE>", r2})},
      {"a blank before or after does not end them",
       Concat(Concat(Heading("Owl"), {" </table>", r1, "</table> "}), Closing()),
       Card("Owl", {" </table>", r1, "</table> "})},
      {"only the first end counts", Concat(Card("Owl", {r1}), Concat({r2}, Closing())),
       Card("Owl", {r1})},
      {"a card cut off in a drill keeps every line and heals", Concat(Heading("Owl"), {r1, r2}),
       Card("Owl", {r1, r2})},
      {"a comment that looks like the end stays a row", Card("Owl", {SampleRow("</table>")}),
       Card("Owl", {SampleRow("</table>")})},
  };
  for (const auto& c : cases) {
    CardFixture b;
    b.PutCard(c.card);
    // With no drill finished in between, no row is added, so the card afterwards shows just what
    // the start copied, followed by fresh closing lines. The end is matched as a whole line, case
    // and blanks included: `</TABLE>` and ` </table>` are copied like rows, while a row after the
    // first true end is lost.
    b.card.BeginCardDrill();
    b.card.AbandonCardDrill();
    EXPECT_EQ(b.CardLines(), c.afterAbandon) << c.name;
    EXPECT_FALSE(b.folder.Exists("Owl_.xls")) << c.name;
  }
}

TEST(PupilCard, ALastLineWithoutItsEndIsCopiedWhole) {
  CardFixture b;
  // The heading's lines have their ends, but the row is added bare, as when writing stopped before
  // its line end. The row must be kept, and the next one must start on a line of its own.
  b.folder.Write("Owl.xls", Bytes(Heading("Owl")) + SampleRow("cut"));
  b.Drill("next");
  EXPECT_EQ(b.CardLines(), Card("Owl", {SampleRow("cut"), SampleRow("next")}));
}

// The 11 cells of the row a finished drill writes.
std::vector<std::string> CellsOf(const std::string& row) {
  // An expectation and not an assertion, because gtest's `ASSERT_` macros cannot be used in a
  // function that returns a value.
  EXPECT_TRUE(row.starts_with("<tr><td>") && row.ends_with("</td></tr>")) << row;
  // 8 is the length of `<tr><td>` and 10 that of `</td></tr>`.
  const std::string inner = row.substr(8, row.size() - 8 - 10);
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t end = inner.find("</td><td>", start);
    // For the last cell `end` is `npos`, and `substr` cuts the huge count to what is left. For
    // `a</td><td>b` the first `end` is 1, the next start is 1 + 9 = 10, and the second cell is
    // "b".
    cells.push_back(inner.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 9;
  }
  return cells;
}

TEST(PupilCard, RowCellsFromTheFieldsTheResultAndTheComment) {
  struct Case {
    const char* name;
    std::function<void(Form&)> set;
    // No value means the prompt was cancelled, while an empty string means it was accepted empty;
    // both give `&nbsp`.
    std::optional<std::string> comment;
    DrillResult result;
    size_t cell;  // 1 to 11
    std::string text;
  };
  // Leaves the fixture's own field values, which the cases without a setter count on.
  const auto none = [](Form&) {};
  // Cells 2, 3, 4 and 7 take the field's text as it stands, escaped, so " 3" keeps its blank.
  // Places are read as a number and written anew, with a blank where a minus sign would stand:
  // "2.50" gives " 2.5", "2x" gives " 2" and "abc" gives " 0". Seconds go down to the next whole
  // number, not towards zero: 59.99 gives 59, but -86310.4 gives -86311.
  const Case cases[] = {
      {"empty comment", none, "", {}, 11, "&nbsp"},
      {"cancelled comment", none, std::nullopt, {}, 11, "&nbsp"},
      {"one blank", none, " ", {}, 11, " "},
      {"markup shows as typed", none, "<b>&", {}, 11, "&lt;b&gt;&amp;"},
      {"a typed &nbsp is text", none, "&nbsp", {}, 11, "&amp;nbsp"},
      {"Cyrillic in Windows-1251", none, W("Привет, всё"), {}, 11, W("Привет, всё")},
      {"a line break stays in the row", none, "a\rb", {}, 11, "a b"},
      {"date", none, "x", {}, 1, "01-01-2000"},
      {"Text7", [](Form& f) { f.PupilTypes(ControlId::Text7, "12"); }, "x", {}, 2, "12"},
      {"Text7 again", [](Form& f) { f.PupilTypes(ControlId::Text7, "12"); }, "x", {}, 7, "12"},
      {"Text6 as shown", [](Form& f) { f.PupilTypes(ControlId::Text6, " 3"); }, "x", {}, 3, " 3"},
      {"Text5", [](Form& f) { f.PupilTypes(ControlId::Text5, "4"); }, "x", {}, 4, "4"},
      {"a field's markup is escaped",
       [](Form& f) { f.PupilTypes(ControlId::Text7, "1<b>"); },
       "x",
       {},
       7,
       "1&lt;b&gt;"},
      {"minus clear", [](Form& f) { f.PupilSetsValue(ControlId::Check2, 0); }, "x", {}, 5, "0"},
      {"minus ticked", none, "x", {}, 5, "1"},
      {"minus greyed", [](Form& f) { f.PupilSetsValue(ControlId::Check2, 2); }, "x", {}, 5, "2"},
      {"division ticked", none, "x", {}, 6, " 2"},
      {"division clear", [](Form& f) { f.PupilSetsValue(ControlId::Check3, 0); }, "x", {}, 6, "-"},
      {"division greyed", [](Form& f) { f.PupilSetsValue(ControlId::Check3, 2); }, "x", {}, 6, "-"},
      {"places with blanks",
       [](Form& f) { f.PupilTypes(ControlId::Text1, " 3 "); },
       "x",
       {},
       6,
       " 3"},
      {"places 2.50", [](Form& f) { f.PupilTypes(ControlId::Text1, "2.50"); }, "x", {}, 6, " 2.5"},
      {"places empty", [](Form& f) { f.PupilTypes(ControlId::Text1, ""); }, "x", {}, 6, " 0"},
      {"places no number", [](Form& f) { f.PupilTypes(ControlId::Text1, "2x"); }, "x", {}, 6, " 2"},
      {"places letters", [](Form& f) { f.PupilTypes(ControlId::Text1, "abc"); }, "x", {}, 6, " 0"},
      {"no right answer", none, "x", {0, 0, 10.f}, 8, " 0"},
      {"no right answer percent", none, "x", {0, 0, 10.f}, 9, " 0"},
      {"percent", none, "x", {3, 30, 10.f}, 9, " 30"},
      {"seconds cut", none, "x", {3, 30, 59.99f}, 10, " 59"},
      {"past midnight", none, "x", {3, 30, -86310.4f}, 10, "-86311"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, so that no field or row of one case reaches the next.
    CardFixture b;
    c.set(b.form);
    b.card.CreateCard();
    b.Drill(c.comment, c.result);
    const auto lines = b.CardLines();
    // Five heading lines, one row and three closing lines; the row is therefore `lines[5]`, and
    // the test must stop here if the count is wrong.
    ASSERT_EQ(lines.size(), 9u) << c.name;
    EXPECT_EQ(Concat(Concat(Heading("Owl"), {lines[5]}), Closing()), lines) << c.name;
    const auto cells = CellsOf(lines[5]);
    // Also shows that markup typed into a field or comment adds no cells.
    ASSERT_EQ(cells.size(), 11u) << c.name;
    EXPECT_EQ(cells[c.cell - 1], c.text) << c.name;
  }
}

TEST(PupilCard, VerifyLooksAtLineTwoOnly) {
  const struct {
    const char* name;
    std::string bytes;
    bool genuine;
  } cases[] = {
      {"genuine", Bytes(Card("Owl", {SampleRow("a")})), true},
      {"another pupil's genuine card", Bytes(Card("Eagle", {})), true},
      {"line 2 and nothing else right", "x\r\n" + kSignature + "\r\n", true},
      {"line 2 without its end", "x\r\n" + kSignature, true},
      {"line 2 wrong", Bytes({Heading("Owl")[0], "<b>Tallyquin</b></td>", kLine3}), false},
      {"a blank after line 2", Bytes({Heading("Owl")[0], kSignature + " "}), false},
      {"one line", Bytes({Heading("Owl")[0]}), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    CardFixture b;
    b.folder.Write("Owl.xls", c.bytes);
    EXPECT_EQ(b.card.VerifyCard(), c.genuine) << c.name;
    // Checking must leave the file as it was, byte for byte, whatever the verdict.
    EXPECT_EQ(b.folder.Read("Owl.xls"), c.bytes) << c.name;
    EXPECT_FALSE(b.services.Files().IsOpen(2)) << c.name;
  }
}

TEST(PupilCard, ACardThatCannotBeReadIsNotJudgedStrange) {
  CardFixture b;
  b.PutCard(Card("Owl", {SampleRow("a")}));
  b.fs.SetFault({FileOp::OpenRead, 1, FileError::PermissionDenied, false});
  EXPECT_TRUE(b.card.VerifyCard());
  // Now the failure comes after the file is open, while it is being read, and must give the same
  // verdict.
  b.fs.SetFault({FileOp::Read, 1, FileError::Io, false});
  EXPECT_TRUE(b.card.VerifyCard());
  // Without this the last check could pass or fail because of the fault. An empty file that reads
  // well is strange, unlike one that cannot be read.
  b.fs.ClearFault();
  b.folder.Write("Owl.xls", "");
  EXPECT_FALSE(b.card.VerifyCard());
}

// A second name of the card at its new file's name (a hard link, as a rename cut off half way
// leaves one, or planted) is no other program's file: the name goes, and the drill is recorded.
TEST(PupilCard, AHardLinkOfTheCardAtItsNewFilesNameIsClearedAndTheDrillRecorded) {
  CardFixture b;
  b.PutCard(Card("Owl", {SampleRow("old")}));
  // Both names now lead to one file, so writing to `Owl.xls.new` as it stands would overwrite the
  // card itself. The "old" row expected below shows that this does not happen.
  ASSERT_EQ(::link(b.folder.PathOf("Owl.xls").c_str(), b.folder.PathOf("Owl.xls.new").c_str()), 0);
  b.Drill("new");
  EXPECT_EQ(b.NotRecordedCount(), 0) << b.dialogs.MessagesUtf8().back();
  EXPECT_EQ(b.CardLines(), Card("Owl", {SampleRow("old"), SampleRow("new")}));
  EXPECT_EQ(b.FolderFiles(), std::vector<std::string>{"Owl.xls"});
}

}  // namespace
}  // namespace tq::test
