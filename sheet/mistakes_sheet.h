#pragma once
// Sheets of a pupil's own mistakes, «Работа над ошибками»: for each pupil whose card and record
// of answers stand in the folders, the last problems the pupil got wrong, written again without
// the answers, filled up to the sheet's count with fresh problems of the same settings, one
// sheet a pupil; the key goes apart, as for the other sheets. The record's reading is the card
// folder's; the PDF is sheet_pdf's.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "sheet/sheet_request.h"

namespace tq::sheet {

inline constexpr const char* kMistakesHeading = "Работа над ошибками";
inline constexpr const char* kMistakesFileName = "Работа над ошибками.pdf";

// tallyquin-sheet --mistakes [--out FILE.pdf] [--seed S] FOLDER... ("-": the folders read
// from standard input, one a line)
struct MistakesRequest {
  std::vector<std::string> folders;
  std::string out = kMistakesFileName;  // in the current folder, never a pupil's
  std::optional<uint32_t> seed;
};
std::variant<MistakesRequest, Refusal> ParseMistakesRequest(const std::vector<std::string>& args);

// The sheets: a variant for each pupil with at least one wrong answer of a drill the card holds
// or an abandoned one, named by the pupil, the pupils in the order of the folders and by name
// within one. The last wrong problems come first, oldest first, each once; the count is the
// problems setting of the last wrong answer's drill (within the sheets' bounds), and fresh
// problems of that drill's settings fill it when the settings are within them. Refused when no
// pupil has a wrong answer.
std::variant<SheetDocument, Refusal> BuildMistakesDocument(const MistakesRequest& request,
                                                           uint32_t drawnSeed);

}  // namespace tq::sheet
