#pragma once
// The command line of tallyquin-sheet, and the worksheets it asks for: the settings of the
// folder with the options laid over them, checked against the drill's size guard and the
// bounds a sheet can hold, the names, the seed. Every refusal is a value with its one-line
// message and exit status; the host prints it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sheet/sheet_pdf.h"

namespace tq::sheet {

inline constexpr const char* kUsage =
    "usage: tallyquin-sheet [--folder DIR] [--digits N] [--pairs N] [--problems N]\n"
    "                       [--minus 0|1] [--division 0|1] [--places N] [--variants N]\n"
    "                       [--seed S] [--names FILE] [--out FILE.pdf] [--open]\n"
    "       tallyquin-sheet --mistakes [--seed S] [--out FILE.pdf] FOLDER...\n"
    "Writes worksheets of the drills the settings of DIR/zolv.cfg give (the options override\n"
    "them), one variant a sheet, with the answer key at the end, as one PDF:\n"
    "DIR/Листы заданий.pdf unless --out names another. --open shows it when written.\n"
    "Bounds: 1 to 6 digits, 1 to 40 problems, 0 to 4 places, at most 200 variants (or\n"
    "names, one a line, each at most 60 characters); seed 0 to 4294967295, drawn when not\n"
    "given. Status 0 written, 1 not written, 2 refused.\n"
    "--mistakes: a sheet «Работа над ошибками» for each pupil of the folders with wrong\n"
    "answers in the record beside the card: the last wrong problems, filled up with fresh ones\n"
    "of the same settings; the key apart. Written to ./Работа над ошибками.pdf by default.\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

inline constexpr int kMostVariants = 200;
inline constexpr int kMostProblems = 40;
inline constexpr double kMostDigits = 6;
inline constexpr double kMostPlaces = 4;
inline constexpr size_t kMostNameCharacters = 60;

// The exit statuses.
inline constexpr int kWritten = 0;
inline constexpr int kNotWritten = 1;
inline constexpr int kRefused = 2;

struct Refusal {
  std::string message;  // one line, UTF-8, without the program's name
  int status = kRefused;
};

struct Request {
  std::string folder = ".";
  std::optional<double> digits, pairs, problems, places;
  std::optional<int16_t> minus, division;
  std::optional<int> variants;
  std::optional<uint32_t> seed;
  std::optional<std::string> names;
  std::string out;  // empty: the default name in the folder
  bool open = false;
};

std::variant<Request, Refusal> ParseRequest(const std::vector<std::string>& args);

// The PDF's path: --out, or the default name in the folder.
std::string OutPath(const Request& request);

// Reads the settings and the names and draws the variants. `drawnSeed` stands for the seed
// when the request names none.
std::variant<SheetDocument, Refusal> BuildDocument(const Request& request, uint32_t drawnSeed);

}  // namespace tq::sheet
