// Fuzz target: the card operations over arbitrary card bytes. The first input byte chooses the
// road (a finished or an abandoned drill, a second drill after the first, or the state that a
// drill start stopped half way leaves: the old card under the temporary name and its first
// part under the card's own name); the rest is the card. Whatever the card holds, no operation
// crashes and no result row is lost: every row that stood before the card's end of results is still
// on the card afterwards, in the same order, and a finished drill adds its own. A second drill
// after the first also shows that the first gave back the card's lock.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_format.h"
#include "card/pupil_card.h"
#include "fuzz/fuzz_support.h"
#include "tests/card/card_fixture.h"

namespace {

using namespace tq;

const std::string kCard = "Owl.xls";
const std::string kCopy = "Owl_.xls";
const std::string kComment = "fuzz comment";

// The result rows of a card: the lines before the first line equal to "</table>" that begin
// as a row does, but for the heading's second row. In a card without that line, a last line
// after the heading that is no whole row and has no line end (`unended`) is what a torn write
// left, and no row.
std::vector<std::string> RowsOf(const std::vector<std::string>& lines, bool unended = false) {
  size_t end = 0;
  while (end < lines.size() && lines[end] != "</table>") ++end;
  if (unended && end == lines.size() && end > kCardHeadingLines && !IsWholeRow(lines[end - 1]))
    --end;
  std::vector<std::string> rows;
  for (size_t i = 0; i < end; ++i) {
    const std::string& line = lines[i];
    if (line.rfind("<tr><td>", 0) == 0 && line != "<tr><td>From</td><td>+</td><td>%</td></tr>")
      rows.push_back(line);
  }
  return rows;
}

// Whether `before` stands in `after` in order (other lines may come between).
bool KeptInOrder(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  size_t j = 0;
  for (const std::string& line : after)
    if (j < before.size() && line == before[j]) ++j;
  return j == before.size();
}

// The program in the work folder, "Owl" signed in, with the card tests' settings but minus.
struct Program : test::Rig<test::WorkingFolder, PupilCard> {
  Program() { test::SetUpPupil(form, "Owl", false); }

  void Drill(bool finish) {
    card.BeginCardDrill();
    if (finish) {
      dialogs.texts.push_back(kComment);
      card.FinishCardDrill(test::RecordOf(form, {7, 70, 95.6f}));
    } else {
      card.AbandonCardDrill();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return -1;
  const uint8_t road = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::ClearWorkFolder();
  if (road & 4) {
    // As a drill's start leaves it when stopped while copying: the whole old card under the
    // temporary name, and the first part of it under the card's name.
    fuzz::WriteFile(kCopy, bytes);
    fuzz::WriteFile(kCard, bytes.substr(0, bytes.size() * (road >> 3) / 32));
  } else {
    fuzz::WriteFile(kCard, bytes);
  }
  const bool unended = !bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n';
  const auto rowsBefore = RowsOf(fuzz::SplitLines(bytes), unended);  // the whole old card's

  {
    Program program;
    program.card.VerifyCard();
    const bool finish = road & 1;
    program.Drill(finish);
    if (road & 2) program.Drill(true);
  }

  const auto after = fuzz::SplitLines(fuzz::ReadFile(kCard));
  const auto rowsAfter = RowsOf(after);
  FUZZ_CHECK(rowsAfter.size() >= rowsBefore.size());
  FUZZ_CHECK(KeptInOrder(rowsBefore, rowsAfter));
  if (road & 3) {
    FUZZ_CHECK(rowsAfter.size() > rowsBefore.size());
    FUZZ_CHECK(rowsAfter.back().find(kComment) != std::string::npos);
  }
  return 0;
}
