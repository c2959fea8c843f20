/*
 * Turns the arguments of a --mistakes run into a request, and the request into a document with one
 * variant for each pupil who has mistakes to repeat. Pupils are found by the names of their card
 * files, and each one's answer record is loaded against the card's bytes. Wrong answers of one
 * kind of problem are gathered from it and topped up with freshly drawn ones. One random sequence
 * serves the whole run, so a pupil's fresh problems depend on the seed and on the pupils filled
 * before.
 */
#include "sheet/mistakes_sheet.h"

#include <algorithm>
#include <random>
#include <set>

#include "card/answer_record.h"
#include "card/card_names.h"
#include "drill/drill_run.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"
#include "sheet/seeded_random.h"
#include "sheet/worksheet.h"
#include "window/program_files.h"

namespace tq::sheet {
namespace {

// The sheets' bounds: a larger card is not read.
constexpr size_t kMostCardBytes = 32u * 1024 * 1024;

// The presence of a typed places value is what marks a division drill: without it, places and
// division are both 0.
SheetSettings SettingsOf(const TypedSettings& asked) {
  SheetSettings s;
  s.digits = ParseNumber(asked.digits);
  s.pairs = ParseNumber(asked.pairs);
  s.problems = ParseNumber(asked.problems);
  s.places = asked.places ? ParseNumber(*asked.places) : 0;
  s.minus = asked.minusBox;
  s.division = asked.places ? 1 : 0;
  return s;
}

// Whether drills of `a` and of `b` ask problems of one kind: the count of problems aside.
bool SameKindOfProblem(const SheetSettings& a, const SheetSettings& b) {
  return a.digits == b.digits && a.pairs == b.pairs && a.places == b.places && a.minus == b.minus &&
         a.division == b.division;
}

// Checked before fresh problems are drawn. The count of problems is not looked at, since the
// caller has already clamped it.
bool WithinSheetBounds(const SheetSettings& s) {
  return s.digits >= 1 && s.digits <= kMostDigits && s.pairs >= 1 && s.places >= 0 &&
         s.places <= kMostPlaces && !ProblemsTooLong(s.digits, s.pairs);
}

}  // namespace

std::variant<MistakesRequest, Refusal> ParseMistakesRequest(const std::vector<std::string>& args) {
  MistakesRequest request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--mistakes") continue;
    if (arg == "--out" || arg == "--seed") {
      if (i + 1 >= args.size()) return Refusal{"после " + arg + " нужно значение"};
      // Whatever follows the key is its value, even another key: "--out --seed" names a file
      // "--seed".
      const std::string& value = args[++i];
      if (arg == "--out") {
        if (value.empty()) return Refusal{"--out: пустое имя"};
        request.out = value;
      } else {
        const auto seed = ReadTypedNumber(value);
        // The range is checked before the cast to uint32_t, which is undefined for a double out of
        // range; the floor comparison turns away fractions such as 1.5.
        if (!seed || *seed < 0 || *seed > 4294967295.0 || *seed != FloorOf(*seed))
          return Refusal{"--seed: нужно целое от 0 до 4294967295"};
        request.seed = static_cast<uint32_t>(*seed);
      }
      continue;
    }
    if (arg.starts_with("--")) return Refusal{"неизвестный ключ " + arg};
    request.folders.push_back(arg);
  }
  if (request.folders.empty()) return Refusal{"--mistakes: назовите папки учеников"};
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole of `out` is the name.
  const std::string name = request.out.substr(request.out.rfind('/') + 1);
  if (IsProgramFileName(name))
    return Refusal{"листы не пишутся в " + request.out + ": это имя файла программы"};
  return request;
}

std::variant<SheetDocument, Refusal> BuildMistakesDocument(const MistakesRequest& request,
                                                           uint32_t drawnSeed) {
  SheetDocument document;
  document.seed = request.seed.value_or(drawnSeed);
  document.title = kMistakesHeading;
  SeededRandom random(document.seed);
  // The clock seconds handed to DrawDrill come from a generator of their own, derived from the
  // same seed, so a repeated seed repeats them too.
  std::mt19937 seconds(document.seed ^ 0x9e3779b9u);
  for (const std::string& folder : request.folders) {
    DiskFileSystem fs(folder);
    // The set keeps a pupil once however many files carry the name, and sorts the pupils, which
    // fixes the order of the sheets and of the random draws.
    std::set<std::string> pupils;
    for (const std::string& name : RegularFiles(fs))
      if (auto pupil = PupilOfCard(name)) pupils.insert(*pupil);
    for (const std::string& pupil : pupils) {
      const auto card = ReadFileUpTo(fs, CardFileName(pupil), kMostCardBytes);
      if (!card || card->size() > kMostCardBytes) continue;
      const auto record = LoadRecord(fs, pupil, *card);
      if (!record) continue;
      // These point into record->entries, so `record` must outlive them and its entries must stay
      // unchanged.
      std::vector<const RecordEntry*> wrong;
      for (const RecordEntry& e : record->entries)
        if (!e.right && e.end != DrillEnd::NotRecorded) wrong.push_back(&e);
      if (wrong.empty()) continue;
      // The sheet is of the settings of the pupil's newest mistake, whose cut rule and footer
      // it prints: the mistakes made with other settings wait for a sheet of their own.
      SheetSettings settings = SettingsOf(wrong.back()->asked);
      // A recorded count of 0 still gives a sheet of one problem, and one above kMostProblems is
      // cut to it.
      const int count = std::clamp(static_cast<int>(FloorOf(settings.problems)), 1, kMostProblems);
      settings.problems = count;
      // The last wrong problems, each once, newest first while gathering.
      Variant variant;
      std::set<std::string> taken;
      for (auto it = wrong.rbegin(); it != wrong.rend() && variant.problems.size() < size_t(count);
           ++it) {
        // The kind is tested before the text is inserted in `taken`, so a skipped problem of other
        // settings does not block the same text later.
        if (!SameKindOfProblem(SettingsOf((*it)->asked), settings)) continue;
        if (!taken.insert((*it)->problem).second) continue;
        variant.problems.push_back({(*it)->problem, Decimal::Read((*it)->rightValue)});
      }
      std::reverse(variant.problems.begin(), variant.problems.end());
      if (variant.problems.size() < size_t(count) && WithinSheetBounds(settings)) {
        // The draw is asked for the full count, not just the shortfall, which leaves spares for
        // texts already taken. With 7 mistakes and a count of 10, the first 3 new texts are used;
        // if too many repeat, the sheet stays shorter.
        const Variant fresh = DrawDrill(settings, static_cast<int>(seconds() % 60), random);
        for (const Problem& p : fresh.problems) {
          if (variant.problems.size() >= size_t(count)) break;
          if (taken.insert(p.text).second) variant.problems.push_back(p);
        }
      }
      // The document's own settings are those of the first sheet; each variant carries its own
      // besides.
      if (document.variants.empty()) document.settings = settings;
      variant.settings = settings;
      document.variants.push_back(std::move(variant));
      document.names.push_back(Utf8FromCp1251(pupil));
    }
  }
  if (document.variants.empty())
    return Refusal{"в записях ответов этих папок нет неверных ответов", kNotWritten};
  return document;
}

}  // namespace tq::sheet
