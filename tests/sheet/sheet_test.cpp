// The worksheets' core: the key's values are what the program judges right (the script
// driver's drill, given the sheet's draws, takes each value as typed from the key), the texts
// on paper, the settings file read without being changed, the PDF written whole, and the
// names that --out may not take.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/numbers.h"
#include "script/driver.h"
#include "settings/settings_file.h"
#include "sheet/seeded_random.h"
#include "sheet/sheet_files.h"
#include "sheet/worksheet.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_folder.h"

namespace tq::sheet {
namespace {

// Hands on the draws of another sequence and keeps them.
class RecordingRandom final : public RandomSource {
 public:
  explicit RecordingRandom(RandomSource& source) : source_(source) {}
  float NextRandom() override {
    draws.push_back(source_.NextRandom());
    return draws.back();
  }
  std::vector<float> draws;

 private:
  RandomSource& source_;
};

// What a pupil types for a key's value: the keyboard's minus for "−"; the comma stays, as the
// program reads it as the point.
std::string Typed(const std::string& paper) {
  std::string typed = paper;
  for (size_t at; (at = typed.find("−")) != std::string::npos;) typed.replace(at, 3, "-");
  return typed;
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

struct KeyCase {
  const char* name;
  SheetSettings settings;
  uint32_t seed;
};

class KeyJudgedRight : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyJudgedRight, ByTheScriptDriversDrillOnTheSameDraws) {
  const KeyCase& c = GetParam();
  const std::vector<Variant> variants = DrawVariants(c.settings, c.seed, 3);

  // The same sequence again, its draws kept: each variant is the drill the window makes from
  // them at its seconds.
  SeededRandom seeded(c.seed);
  RecordingRandom recorded(seeded);
  for (const Variant& variant : variants) {
    const Variant again = DrawDrill(c.settings, variant.seconds, recorded);
    ASSERT_EQ(again.problems.size(), variant.problems.size());
    for (size_t i = 0; i < again.problems.size(); ++i)
      EXPECT_EQ(again.problems[i].text, variant.problems[i].text);
  }

  // The window set as the sheet, every draw queued, then one drill a variant answered from
  // the key.
  const SheetSettings& s = c.settings;
  std::string script = "type Text5 " + PlainNumberText(s.digits) + "\ntype Text6 " +
                       PlainNumberText(s.pairs) + "\ntype Text7 " + PlainNumberText(s.problems) +
                       "\ntype Text1 " + PlainNumberText(s.places) + "\ncheck Check2 " +
                       std::to_string(s.minus) + "\ncheck Check3 " + std::to_string(s.division) +
                       "\nrandom";
  for (const float draw : recorded.draws) {
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", static_cast<double>(draw));
    script += text;
  }
  script += "\n";
  size_t problems = 0;
  for (const Variant& variant : variants) {
    char clock[32];
    std::snprintf(clock, sizeof clock, "clock 10:00:%02d\n", variant.seconds);
    script += std::string(clock) + "click Command2\n";
    for (const Problem& problem : variant.problems)
      script += "reply " + Typed(PaperNumber(problem.value)) + "\nok\n";
    script += "ok\n";
    problems += variant.problems.size();
  }

  test::TempFolder folder;
  test::ScopedCurrentFolder inFolder(folder.path());
  std::istringstream in(script);
  std::ostringstream out;
  ASSERT_EQ(script::Driver(in, out).Run(), 0) << out.str();
  const std::string transcript = out.str();
  EXPECT_EQ(Count(transcript, "\"Правильно !!!\""), problems) << transcript;
  EXPECT_EQ(Count(transcript, ", а не "), 0u);
  EXPECT_EQ(Count(transcript, "( 100%)."), variants.size());
  // The window showed the sheet's problems, in order.
  size_t at = 0;
  for (const Variant& variant : variants)
    for (const Problem& problem : variant.problems) {
      at = transcript.find("text Text8 \"" + problem.text + "\"", at);
      ASSERT_NE(at, std::string::npos) << problem.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, KeyJudgedRight,
    testing::Values(KeyCase{"two_digits_minus_division", {2, 4, 10, 2, 1, 1}, 1},
                    KeyCase{"one_digit_products", {1, 3, 40, 0, 0, 0}, 20261225},
                    KeyCase{"quotients_to_whole_numbers", {3, 2, 12, 0, 1, 1}, 77},
                    KeyCase{"longest_the_window_takes", {4, 10, 6, 4, 1, 1}, 4294967295u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaperText, ProblemsWithTheSignsOfRussianSchools) {
  const struct {
    const char* program;
    std::vector<std::string> terms;
  } cases[] = {
      {"5*3+ 7*8+ 2*1=", {"5 · 3", "+ 7 · 8", "+ 2 · 1"}},
      {"- 55*32+ 83/7=", {"−55 · 32", "+ 83 : 7"}},
      {"10*10- 79/9- 1*100=", {"10 · 10", "− 79 : 9", "− 1 · 100"}},
      {"=", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PaperTerms(c.program), c.terms) << c.program;
  EXPECT_EQ(PaperProblem("- 55*32+ 83/7="), "−55 · 32 + 83 : 7");
}

TEST(PaperText, NumbersWithEveryDigitAndTheDecimalComma) {
  const struct {
    const char* value;
    const char* paper;
  } cases[] = {
      {"73", "73"},
      {"-1748.15", "−1748,15"},
      {"0.5", "0,5"},
      {"-0.25", "−0,25"},
      {"11.6", "11,6"},
      {"0.761", "0,761"},
      {"99980001", "99980001"},
      {"28180740", "28180740"},
      {"1e-5", "0,00001"},
      {"0", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(PaperNumber(Decimal::Read(c.value)), c.paper) << c.paper;
}

TEST(PaperText, CountsAgreeWithTheirNouns) {
  const struct {
    double count;
    const char* counted;
  } cases[] = {
      {0, "0 примеров"},     {1, "1 пример"},       {2, "2 примера"},      {4, "4 примера"},
      {5, "5 примеров"},     {11, "11 примеров"},   {12, "12 примеров"},   {14, "14 примеров"},
      {21, "21 пример"},     {22, "22 примера"},    {25, "25 примеров"},   {101, "101 пример"},
      {111, "111 примеров"}, {112, "112 примеров"}, {200, "200 примеров"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Counted(c.count, "пример", "примера", "примеров"), c.counted) << c.count;
  // After "до", the genitive: one form for 1, 21..., another for the rest.
  EXPECT_EQ(CutRule(1),
            "Частное пишите до 1 знака после запятой: лишние знаки отбросьте, "
            "не округляя.");
  EXPECT_NE(CutRule(2).find("до 2 знаков"), std::string::npos);
  EXPECT_NE(CutRule(0).find("целым числом"), std::string::npos);
  EXPECT_NE(SettingsInWords({2, 4, 10, 1, 0, 1}).find("частное до 1 знака после запятой"),
            std::string::npos);
  EXPECT_NE(SettingsInWords({2, 4, 10, 4, 0, 1}).find("частное до 4 знаков после запятой"),
            std::string::npos);
}

TEST(Variants, NoProblemTwiceOnASheetAndTheSameSeedTheSameSheets) {
  // 81 products of one digit by one: forty draws repeat one almost surely (by the birthday
  // bound, all but once in e^9.6), so every seed here has problems drawn again.
  const SheetSettings products{1, 1, 40, 0, 0, 0};
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    const std::vector<Variant> variants = DrawVariants(products, seed, 3);
    const std::vector<Variant> again = DrawVariants(products, seed, 3);
    for (size_t v = 0; v < variants.size(); ++v) {
      std::vector<std::string> texts;
      for (size_t i = 0; i < variants[v].problems.size(); ++i) {
        texts.push_back(variants[v].problems[i].text);
        EXPECT_EQ(again[v].problems[i].text, texts.back());
      }
      EXPECT_EQ(texts.size(), 40u);
      std::sort(texts.begin(), texts.end());
      EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "seed " << seed;
    }
  }
}

TEST(SheetFiles, SettingsReadAsTheWindowLoadsThemAndTheFolderLeftAsItWas) {
  test::TempFolder folder;
  EXPECT_EQ(ReadSettings(folder.path()).source, SettingsSource::Missing);
  const SheetSettings defaults = ReadSettings(folder.path()).settings;
  EXPECT_EQ(defaults.digits, 2);
  EXPECT_EQ(defaults.pairs, 4);
  EXPECT_EQ(defaults.problems, 10);
  EXPECT_EQ(defaults.places, 0);

  // 3 digits, 5 pairs, 20 problems, 2 places, minus ticked, division greyed; Owl signed in.
  folder.Write("zolv.cfg", "\x67\x69\x78\x66\x65\x66\r\nOwl\r\n");
  // A new file left by a crashed save is not put in place by a sheet.
  folder.Write("zolv_.cfg", "\x66\x68\x6e\x64\x64\x64\r\nvusk\r\n");
  const LoadedSettings loaded = ReadSettings(folder.path());
  EXPECT_EQ(loaded.source, SettingsSource::File);
  EXPECT_EQ(loaded.settings.digits, 3);
  EXPECT_EQ(loaded.settings.pairs, 5);
  EXPECT_EQ(loaded.settings.problems, 20);
  EXPECT_EQ(loaded.settings.places, 2);
  EXPECT_EQ(loaded.settings.minus, 1);
  EXPECT_EQ(loaded.settings.division, 2);
  EXPECT_EQ(folder.Read("zolv.cfg"), "\x67\x69\x78\x66\x65\x66\r\nOwl\r\n");
  EXPECT_TRUE(folder.Exists("zolv_.cfg"));

  // Longer than any settings file, though what is read of it (the most a settings file holds
  // and one byte) would pass for a whole one.
  const std::string overTheCap = std::string("\x66\x68\x6e\x64\x64\x64\r\n") +
                                 std::string(kLongestSettingsFile + 1 - 10, 'O') + "\r\nmore\r\n";
  for (const std::string& damaged : {std::string(""), std::string("\x66\x68\r\nvusk\r\n"),
                                     std::string("\x66\x68\x6e\x64\x64\x99\r\nvusk\r\n"),
                                     std::string("\x66\x68\x6e\x64\x64\x64\r\nvusk"), overTheCap}) {
    folder.Write("zolv.cfg", damaged);
    const LoadedSettings read = ReadSettings(folder.path());
    EXPECT_EQ(read.source, SettingsSource::Damaged) << damaged.size() << " bytes";
    EXPECT_EQ(read.settings.digits, 2);
    EXPECT_EQ(read.settings.division, 0);
  }
}

TEST(SheetFiles, WrittenWholeOrNotAtAll) {
  test::TempFolder folder;
  DiskFileSystem disk(folder.path());
  ASSERT_EQ(WriteWhole(disk, "sheets.pdf", "first"), FileError::None);
  ASSERT_EQ(WriteWhole(disk, "sheets.pdf", "second, longer"), FileError::None);
  EXPECT_EQ(folder.Read("sheets.pdf"), "second, longer");
  EXPECT_FALSE(folder.Exists("sheets.pdf.new"));
  // A folder at the name stays; nothing is left beside it.
  ASSERT_EQ(::mkdir(folder.PathOf("taken.pdf").c_str(), 0755), 0);
  EXPECT_EQ(WriteWhole(disk, "taken.pdf", "x"), FileError::InTheWay);
  DiskFileSystem missing(folder.PathOf("missing"));
  EXPECT_EQ(WriteWhole(missing, "sheets.pdf", "x"), FileError::NotFound);
  EXPECT_FALSE(folder.Exists("taken.pdf.new"));
}

// Every call of the PDF's writing failing in turn, once and from then on, over an old PDF and
// over none: a failure is reported (the program then ends with status 1) and leaves the old
// PDF or none at the name, never a torn one; a success leaves the new one whole. Nothing stays
// beside it once the next run succeeds.
TEST(SheetFiles, EveryWriteFailingInTurnLeavesTheOldPdfOrNone) {
  test::TempFolder folder;
  DiskFileSystem disk(folder.path());
  std::string pdf = "%PDF-1.4\n";
  while (pdf.size() < 20 * 1024) pdf += "sheet line " + std::to_string(pdf.size()) + "\n";
  for (const bool oldOne : {true, false}) {
    SCOPED_TRACE(oldOne ? "over an old PDF" : "over none");
    auto reset = [&] {
      std::filesystem::remove(folder.PathOf("sheets.pdf"));
      if (oldOne) folder.Write("sheets.pdf", "old sheets");
    };
    reset();
    test::FaultyFileSystem counted(disk);
    ASSERT_EQ(WriteWhole(counted, "sheets.pdf", pdf), FileError::None);
    for (const auto& fault : test::SweepFaults(counted)) {
      reset();
      test::FaultyFileSystem faulty(disk);
      faulty.SetFault(fault);
      const FileError error = WriteWhole(faulty, "sheets.pdf", pdf);
      if (error == FileError::None) {
        // A fault the writing does not depend on (syncing the folder after the rename).
        EXPECT_EQ(folder.Read("sheets.pdf"), pdf) << test::FaultName(fault);
      } else if (oldOne) {
        EXPECT_EQ(folder.Read("sheets.pdf"), "old sheets") << test::FaultName(fault);
      } else {
        EXPECT_FALSE(folder.Exists("sheets.pdf")) << test::FaultName(fault);
      }
      ASSERT_EQ(WriteWhole(disk, "sheets.pdf", pdf), FileError::None);
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
          << test::FaultName(fault);
    }
  }
}

}  // namespace
}  // namespace tq::sheet
