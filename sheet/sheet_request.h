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

#include "sheet/sheet_document.h"

namespace tq::sheet {

inline constexpr const char* kUsage =
    "usage: tallyquin-sheet [--folder DIR] [--digits N] [--pairs N] [--problems N]\n"
    "                       [--minus 0|1] [--division 0|1] [--places N] [--variants N]\n"
    "                       [--seed S] [--names FILE|-] [--title TEXT]\n"
    "                       [--key end|apart|none] [--out FILE.pdf] [--open]\n"
    "       tallyquin-sheet --mistakes [--seed S] [--out FILE.pdf] FOLDER...\n"
    "Writes worksheets of the drills the settings of DIR/zolv.cfg give (the options override\n"
    "them), one variant a sheet, as one PDF: DIR/Листы заданий.pdf unless --out names\n"
    "another. --names gives one sheet a line of FILE (- standard input), headed with that\n"
    "name. The answer key: at the end of the sheets (end, the default), in a PDF of its own\n"
    "beside them, \"NAME — ответы.pdf\" (apart), or not written (none). --title heads every\n"
    "sheet instead of \"Устный счёт\". --open shows the sheets when written.\n"
    "Bounds: 1 to 6 digits, 1 to 40 problems, 0 to 4 places, at most 200 variants (or\n"
    "names, one a line, each at most 60 characters), a title of at most 80 characters;\n"
    "seed 0 to 4294967295, drawn when not given. Status 0 written, 1 not written, 2 refused.\n"
    "--mistakes: a sheet «Работа над ошибками» for each pupil of the folders with wrong\n"
    "answers in the record beside the card: the last wrong problems, filled up with fresh ones\n"
    "of the same settings; the key apart. Written to ./Работа над ошибками.pdf by default.\n"
    "A FOLDER \"-\" reads the folders from standard input, one a line.\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

inline constexpr int kMostVariants = 200;
inline constexpr int kMostProblems = 40;
inline constexpr double kMostDigits = 6;
inline constexpr double kMostPlaces = 4;
inline constexpr size_t kMostNameCharacters = 60;
inline constexpr size_t kMostTitleCharacters = 80;

// The exit statuses.
inline constexpr int kWritten = 0;
inline constexpr int kNotWritten = 1;
inline constexpr int kRefused = 2;

struct Refusal {
  std::string message;  // one line, UTF-8, without the program's name
  int status = kRefused;
};

// Where the answer key goes: after the sheets in their PDF, in a PDF of its own, nowhere.
enum class KeyPlace { End, Apart, None };

struct Request {
  std::string folder = ".";
  std::optional<double> digits, pairs, problems, places;
  std::optional<int16_t> minus, division;
  std::optional<int> variants;
  std::optional<uint32_t> seed;
  std::optional<std::string> names;  // a file's path; "-" standard input
  std::optional<std::string> title;
  KeyPlace key = KeyPlace::End;
  std::string out;  // empty: the default name in the folder
  bool open = false;
};

std::variant<Request, Refusal> ParseRequest(const std::vector<std::string>& args);

// The PDF's path: --out, or the default name in the folder.
std::string OutPath(const Request& request);
// The path of the key apart: beside the sheets, their name with " — ответы" before ".pdf".
std::string KeyPath(const Request& request);

// Reads the settings and the names and draws the variants. `drawnSeed` stands for the seed
// when the request names none.
std::variant<SheetDocument, Refusal> BuildDocument(const Request& request, uint32_t drawnSeed);

}  // namespace tq::sheet
