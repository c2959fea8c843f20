/*
 * Turns the command line into worksheets in two steps, each giving back either its result or a
 * Refusal with a printable message. ParseRequest judges the options by themselves and leaves unset
 * what was not given. BuildDocument then reads the folder's settings, lays the given options over
 * them, and checks the merged values, since a bad number may come from either source. It draws the
 * variants last, once settings, names and seed are settled. OutPath and KeyPath derive the file
 * paths from the same Request.
 */
#include "sheet/sheet_request.h"

#include <algorithm>
#include <cmath>

#include "drill/drill_run.h"
#include "window/program_files.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq::sheet {
namespace {

constexpr const char* kDefaultName = "Листы заданий.pdf";
// Room for a full list: 200 names of 60 characters at four bytes each take 48,000 bytes, line ends
// aside.
constexpr size_t kMostNameFileBytes = 64 * 1024;

// A whole number typed on the command line, or none.
std::optional<double> WholeNumber(const std::string& text) {
  const auto value = ReadTypedNumber(text);
  // An infinity equals its own floor, so it needs the finiteness test; 2.5 fails against its
  // floor, 2.
  if (!value || !std::isfinite(*value) || *value != std::floor(*value)) return std::nullopt;
  return *value;
}

// A text from outside, safe to print: invalid UTF-8 bytes and control characters as "?".
std::string Shown(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      shown += '?';
    } else if (byte < 0x80) {
      shown += text[i];
    } else {
      // A piece is this byte and the continuation bytes (top bits 10) after it. It must count as
      // exactly one character, or a single "?" replaces all of it: a lone D0 before "a" gives
      // "?a".
      size_t end = i + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) >> 6) == 2) ++end;
      const std::string piece = text.substr(i, end - i);
      const auto length = Utf8Length(piece);
      shown += length && *length == 1 ? piece : "?";
      // The loop's own ++i then lands on the first byte after the piece.
      i = end - 1;
    }
  }
  return shown;
}

std::string Number(double value) { return PlainNumberText(value); }

// A setting's check: a whole number from `least` to `most`; the message names where it came
// from.
std::optional<Refusal> OutOfBounds(const char* what, double value, double least, double most,
                                   bool fromOption) {
  // Both ends are allowed. The whole-number test matters for values from the settings file, as
  // options have already passed WholeNumber. A NaN fails the comparisons and is refused.
  if (value >= least && value <= most && value == std::floor(value)) return std::nullopt;
  return Refusal{std::string(what) + " должно быть целым числом от " + Number(least) + " до " +
                 Number(most) + ", а " + (fromOption ? "задано " : "в zolv.cfg ") + Number(value)};
}

}  // namespace

// Stops at the first refusal; an option given twice keeps its later value. Each element is read as
// an option, so the program's name must not be among them, and --help, --version and --mistakes
// come back as unknown.
std::variant<Request, Refusal> ParseRequest(const std::vector<std::string>& args) {
  Request request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--open") {
      request.open = true;
      continue;
    }
    // Each name here needs a branch below, or it ends in the last one, which stores its number as
    // the places.
    static const std::vector<std::string> kValued = {
        "--folder",   "--digits", "--pairs", "--problems", "--minus", "--division", "--places",
        "--variants", "--seed",   "--names", "--out",      "--title", "--key"};
    if (std::find(kValued.begin(), kValued.end(), arg) == kValued.end())
      return Refusal{"неизвестный параметр " + Shown(arg) + " (--help: как вызывать)"};
    if (i + 1 >= args.size()) return Refusal{"у параметра " + arg + " нет значения"};
    // The next argument is taken whatever it looks like: "--title --open" makes "--open" the title
    // and opens nothing.
    const std::string& value = args[++i];
    if (arg == "--folder") {
      request.folder = value;
    } else if (arg == "--names") {
      request.names = value;
    } else if (arg == "--out") {
      request.out = value;
    } else if (arg == "--key") {
      if (value == "end") {
        request.key = KeyPlace::End;
      } else if (value == "apart") {
        request.key = KeyPlace::Apart;
      } else if (value == "none") {
        request.key = KeyPlace::None;
      } else {
        return Refusal{"--key: нужно end, apart или none, а не «" + Shown(value) + "»"};
      }
    } else if (arg == "--title") {
      const auto length = Utf8Length(value);
      // Shown changes a text that holds a control character, so this comparison also refuses tabs
      // and line breaks.
      if (!length || Shown(value) != value)
        return Refusal{"--title: заголовок — одна строка в UTF-8, а не «" + Shown(value) + "»"};
      if (*length > kMostTitleCharacters)
        return Refusal{"--title: заголовок длиннее " + std::to_string(kMostTitleCharacters) +
                       " знаков"};
      const size_t first = value.find_first_not_of(' ');
      if (first == std::string::npos) return Refusal{"--title: заголовок пуст"};
      // Trims blanks at both ends: for "  Test " first is 2 and the last letter is at 5, so 4
      // characters are kept. The length limit above counted the blanks too.
      request.title = value.substr(first, value.find_last_not_of(' ') - first + 1);
    } else if (arg == "--seed") {
      const auto seed = WholeNumber(value);
      // The range is checked before the cast, because converting a double outside uint32_t's range
      // is undefined.
      if (!seed || *seed < 0 || *seed > 4294967295.0)
        return Refusal{"--seed: нужно целое число от 0 до 4294967295, а не «" + Shown(value) + "»"};
      request.seed = static_cast<uint32_t>(*seed);
    } else {
      // Digits, pairs, problems and places need only be whole numbers here; BuildDocument checks
      // their bounds after the merge.
      const auto number = WholeNumber(value);
      if (!number) return Refusal{arg + ": нужно целое число, а не «" + Shown(value) + "»"};
      if (arg == "--minus" || arg == "--division") {
        if (*number != 0 && *number != 1) return Refusal{arg + ": нужно 0 или 1, а не " + value};
        (arg == "--minus" ? request.minus : request.division) = static_cast<int16_t>(*number);
      } else if (arg == "--variants") {
        // No settings file supplies this count, and BuildDocument uses it without another check,
        // so its bounds are enforced here.
        if (*number < 1 || *number > kMostVariants)
          return Refusal{"вариантов должно быть от 1 до " + std::to_string(kMostVariants) +
                         ", а задано " + Number(*number)};
        request.variants = static_cast<int>(*number);
      } else {
        (arg == "--digits"     ? request.digits
         : arg == "--pairs"    ? request.pairs
         : arg == "--problems" ? request.problems
                               : request.places) = *number;
      }
    }
  }
  // Tested after the loop, so the order of the two options does not matter.
  if (request.names && request.variants)
    return Refusal{"--names даёт по листу на имя: --variants вместе с ним не задают"};
  // The sheets never take the place of a file the program writes.
  if (!request.out.empty() && IsProgramFileName(NameOf(request.out)))
    return Refusal{
        "--out: " + Shown(request.out) +
        " — файл программы (карточка ученика, настройки, их временный файл или замок папки); "
        "листы его не заменят"};
  return request;
}

std::string OutPath(const Request& request) {
  return request.out.empty() ? request.folder + "/" + kDefaultName : request.out;
}

std::string KeyPath(const Request& request) {
  std::string path = OutPath(request);
  const std::string name = NameOf(path);
  // Only an all-lowercase or all-uppercase ending is cut: "week.pdf" gives "week — ответы.pdf",
  // while "week.Pdf" keeps its ending before the addition. A name that is just ".pdf" is kept
  // whole.
  const bool pdf = name.size() > 4 && (name.ends_with(".pdf") || name.ends_with(".PDF"));
  if (pdf) path.erase(path.size() - 4);
  return path + " — ответы.pdf";
}

std::variant<SheetDocument, Refusal> BuildDocument(const Request& request, uint32_t drawnSeed) {
  const LoadedSettings loaded = ReadSettings(request.folder);
  SheetDocument document;
  document.source = loaded.source;
  // A reference, so the merged and checked values are the ones the document carries.
  SheetSettings& s = document.settings;
  s = loaded.settings;
  // Options are laid over before any check, so a bad value in the file does no harm when an option
  // replaces it.
  if (request.digits) s.digits = *request.digits;
  if (request.pairs) s.pairs = *request.pairs;
  if (request.problems) s.problems = *request.problems;
  if (request.places) s.places = *request.places;
  if (request.minus) s.minus = *request.minus;
  if (request.division) s.division = *request.division;

  // The drill's own guard first: a sheet is refused where a drill is.
  if (ProblemsTooLong(s.digits, s.pairs))
    return Refusal{"Слишком много всего... (знаков " + Number(s.digits) + ", слагаемых " +
                   Number(s.pairs) + ": такие примеры длиннее, чем берёт занятие)"};
  // The last argument picks the message's wording: whether the value was given as an option or
  // stands in zolv.cfg.
  if (auto refusal =
          OutOfBounds("Знаков в числе", s.digits, 1, kMostDigits, request.digits.has_value()))
    return *refusal;
  if (auto refusal = OutOfBounds("Слагаемых в примере", s.pairs, 1, kMaxProblemSize,
                                 request.pairs.has_value()))
    return *refusal;
  if (auto refusal = OutOfBounds("Примеров на листе", s.problems, 1, kMostProblems,
                                 request.problems.has_value()))
    return *refusal;
  // The places count only where there is division.
  if (s.division == 1)
    if (auto refusal = OutOfBounds("Знаков после запятой", s.places, 0, kMostPlaces,
                                   request.places.has_value()))
      return *refusal;

  int count = request.variants.value_or(1);
  if (request.names) {
    const auto names = *request.names == "-" ? ReadNamesFrom(0, kMostNameFileBytes)
                                             : ReadNames(*request.names, kMostNameFileBytes);
    if (!names)
      return Refusal{"список имён " + Shown(*request.names) + " не читается (или длиннее " +
                     std::to_string(kMostNameFileBytes / 1024) + " КБ)"};
    if (names->empty()) return Refusal{"в списке имён " + Shown(*request.names) + " нет имён"};
    // Checked before the size is narrowed to int for the count below.
    if (names->size() > size_t{kMostVariants})
      return Refusal{"в списке имён " +
                     Counted(double(names->size()), "строка", "строки", "строк") +
                     ", а листов бывает до " + std::to_string(kMostVariants)};
    for (size_t i = 0; i < names->size(); ++i) {
      const auto length = Utf8Length((*names)[i]);
      if (!length)
        return Refusal{"список имён " + Shown(*request.names) + ": строка " +
                       std::to_string(i + 1) + " не в UTF-8"};
      // Characters are counted, not bytes: 60 Cyrillic letters pass, though they take 120 bytes.
      if (*length > kMostNameCharacters)
        return Refusal{"список имён " + Shown(*request.names) + ": имя в строке " +
                       std::to_string(i + 1) + " длиннее " + std::to_string(kMostNameCharacters) +
                       " знаков"};
    }
    document.names = *names;
    // One variant a name, so both lists have the same length.
    count = static_cast<int>(names->size());
  }
  // The note of the defaults only where a setting that counts came from them.
  const bool allGiven = request.digits && request.pairs && request.problems && request.minus &&
                        request.division && (request.places || s.division != 1);
  // Set whatever ReadSettings reported. With --division 0, --places may be missing and this still
  // holds.
  if (allGiven) document.source = SettingsSource::File;
  if (request.title) document.title = *request.title;
  // A given seed of 0 counts as given. The document keeps the seed used, so passing it again with
  // the same settings and count redraws the same problems.
  document.seed = request.seed.value_or(drawnSeed);
  document.variants = DrawVariants(s, document.seed, count);
  return document;
}

}  // namespace tq::sheet
