#pragma once
// What the card tests share: the rig with a pupil's card over a real temporary folder seen
// through a file system that can fail chosen calls, and the card's expected lines written out
// literally, so that a slip in the format shows.

#include <string>
#include <vector>

#include "card/pupil_card.h"
#include "tests/support/rig.h"

namespace tq::test {

inline const std::string kSignature = "<meta charset=\"windows-1251\"><b>Tallyquin</b></td>";
inline const std::string kLine3 =
    "</tr><tr>&nbsp</tr><tr><td>&nbsp</td><td><h3>Table of results</h3></td></tr>";
inline const std::string kLine4 =
    "<td>&nbsp</td><td><table border=2><tr><td rowspan=2>Date</td><td rowspan=2>Number</td><td "
    "rowspan=2>Couples</td><td rowspan=2>Dig</td><td rowspan=2>+-</td><td rowspan=2>*/</td><td "
    "colspan=3>Solved</td><td rowspan=2>Time</td><td rowspan=2>Comments</td></tr>";
inline const std::string kLine5 = "<tr><td>From</td><td>+</td><td>%</td></tr>";

inline std::vector<std::string> Heading(const std::string& name) {
  return {"<html><title>" + name + "____Tallyquin</title><table><tr><td>&nbsp</td><td>", kSignature,
          kLine3, kLine4, kLine5};
}
inline std::vector<std::string> Closing() { return {"</table>", "</td></tr></table>", "</html>"}; }

inline std::vector<std::string> Concat(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A whole card: heading, rows, closing lines.
inline std::vector<std::string> Card(const std::string& name,
                                     const std::vector<std::string>& rows) {
  return Concat(Concat(Heading(name), rows), Closing());
}
// Lines joined as the file holds them: each followed by CR LF.
inline std::string Bytes(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}
// The lines of file bytes, each of which must end in CR LF; a last line without it is kept
// with a "<no line end>" mark, so that it shows in a comparison.
inline std::vector<std::string> LinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
// The result rows of card lines: the lines after the heading that begin a table row.
inline std::vector<std::string> RowsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (size_t i = 5; i < lines.size(); ++i)
    if (lines[i].rfind("<tr><td>", 0) == 0) rows.push_back(lines[i]);
  return rows;
}
// A row line as the card writes it, from its 11 cells.
inline std::string Row(const std::vector<std::string>& cells) {
  std::string row = "<tr><td>";
  for (size_t i = 0; i < cells.size(); ++i) row += (i ? "</td><td>" : "") + cells[i];
  return row + "</td></tr>";
}
// A recognisable row whose comment is `comment`.
inline std::string SampleRow(const std::string& comment) {
  return Row({"01-01-2000", "10", "4", "2", "1", " 2", "10", " 7", " 70", " 95", comment});
}

// The settings the card tests' drills run with, `pupil` signed in (nobody when empty): 2 digits,
// 4 pairs, 10 problems, 2 places, division, and minus when `minus`.
inline void SetUpPupil(Form& form, const std::string& pupil, bool minus = true) {
  form.PupilName = pupil;
  form.SignedIn = pupil.empty() ? 0 : -1;
  form.PupilTypes(ControlId::Text5, "2");
  form.PupilTypes(ControlId::Text6, "4");
  form.PupilTypes(ControlId::Text7, "10");
  form.PupilTypes(ControlId::Text1, "2");
  if (minus) form.PupilSetsValue(ControlId::Check2, 1);
  form.PupilSetsValue(ControlId::Check3, 1);
}

// The record a drill with the window's settings as they stand leaves for the card.
inline DrillRecord RecordOf(const Form& form, DrillResult result) {
  return DrillRecord{PracticeSettings(form).AsTyped(), result};
}

// One drill on `rig`'s card with the comment `comment` (nullopt: the prompt is cancelled),
// finished with `result` or abandoned. Every message it shows is answered with OK.
template <class R>
void Drill(R& rig, std::optional<std::string> comment, bool abandon = false,
           DrillResult result = {7, 70, 95.6f}) {
  rig.dialogs.texts = {std::move(comment)};
  rig.dialogs.buttons = {MessageAnswer::Ok};
  rig.card.BeginCardDrill();
  if (abandon) {
    rig.card.AbandonCardDrill();
  } else {
    rig.card.FinishCardDrill(RecordOf(rig.form, result));
  }
}

// A pupil's card in a temporary folder seen through a file system that can fail chosen calls.
struct CardFixture : Rig<FaultyDisk, PupilCard> {
  // `otherFolder`: a second program working in that folder instead of its own.
  explicit CardFixture(const std::string& pupil = "Owl", const std::string& otherFolder = {})
      : Rig(otherFolder) {
    SetUpPupil(form, pupil);
  }

  std::string CardFile() const { return form.PupilName + ".xls"; }
  std::string CopyFile() const { return form.PupilName + "_.xls"; }
  void PutCard(const std::vector<std::string>& lines) { folder.Write(CardFile(), Bytes(lines)); }
  std::vector<std::string> CardLines() const { return LinesOf(folder.Read(CardFile())); }

  // One finished drill with the comment `comment` (nullopt: the prompt is cancelled).
  void Drill(std::optional<std::string> comment, DrillResult result = {7, 70, 95.6f}) {
    test::Drill(*this, std::move(comment), false, result);
  }
  // How many times the pupil was told a result could not be recorded.
  int NotRecordedCount() const {
    int n = 0;
    for (const auto& m : dialogs.MessagesUtf8())
      if (m.find("не удалось записать") != std::string::npos) ++n;
    return n;
  }
};

}  // namespace tq::test
