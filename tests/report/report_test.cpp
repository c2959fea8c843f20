// The class report's reading of folders and merging of pupils, its figures, its whole-or-nothing
// files and its table's quoting, each in a temporary folder of its own.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "card/card_format.h"
#include "report/card_folder.h"
#include "report/class_report.h"
#include "report/in_order.h"
#include "report/report_table.h"
#include "report/report_text.h"
#include "report/whole_file.h"
#include "tests/support/temp_folder.h"

namespace tq::test {
namespace {

using namespace tq::report;

std::string Row(const std::string& date, int problems, int right, int percent, int seconds,
                const std::string& comment = "Usual day") {
  const std::string n = std::to_string(problems);
  return ResultRow({date, n, "1", "1", "0", "-", n, " " + std::to_string(right),
                    " " + std::to_string(percent), " " + std::to_string(seconds), comment});
}

std::string Card(const std::string& name, const std::vector<std::string>& rows) {
  std::vector<std::string> lines = CardHeading(name);
  lines.insert(lines.end(), rows.begin(), rows.end());
  for (auto& l : CardClosingLines()) lines.push_back(l);
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  return bytes;
}

const FoundCard* Named(const FolderListing& listing, const std::string& file) {
  for (const auto& c : listing.cards)
    if (c.fileName == file) return &c;
  return nullptr;
}

TEST(ReportFolder, PupilNamesAreOneToTwelveLatinLetters) {
  for (const char* good : {"A", "Owl", "abcdefghijkl", "ZZ"})
    EXPECT_TRUE(IsPupilName(good)) << good;
  for (const char* bad : {"", "abcdefghijklm", "Owl2", "O w", "Оля", "a_b", "a.b"})
    EXPECT_FALSE(IsPupilName(bad)) << bad;
}

// What may stand under a card's name that is no card: none of it is opened, none makes the
// report wait (the test has a time limit in CTest), and a link to a card is read.
TEST(ReportFolder, WhatIsNoFileIsNeverOpenedAndALargeCardNeverRead) {
  TempFolder dir;
  dir.Write("Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  std::filesystem::create_directory(dir.PathOf("Dir.xls"));
  ASSERT_EQ(::mkfifo(dir.PathOf("Pipe.xls").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir.PathOf("Dev.xls"));
  std::filesystem::create_symlink("Owl.xls", dir.PathOf("Link.xls"));
  std::filesystem::create_symlink("Pipe.xls", dir.PathOf("PipeLink.xls"));
  std::filesystem::create_symlink("missing", dir.PathOf("Gone.xls"));
  { std::ofstream big(dir.PathOf("Big.xls")); }
  std::filesystem::resize_file(dir.PathOf("Big.xls"), 100ull * 1024 * 1024);
  for (const char* other : {"Owl2.xls", "abcdefghijklm.xls", "Owl.XLS", "notes.txt", "Owl_.xls"})
    dir.Write(other, "x");

  FolderListing listing = ListFolder(dir.path());
  EXPECT_TRUE(listing.readable);
  const struct {
    const char* file;
    CardProblem problem;
  } want[] = {{"Big.xls", CardProblem::TooLarge},  {"Dev.xls", CardProblem::NotAFile},
              {"Dir.xls", CardProblem::NotAFile},  {"Gone.xls", CardProblem::Unreadable},
              {"Link.xls", CardProblem::None},     {"Owl.xls", CardProblem::None},
              {"Pipe.xls", CardProblem::NotAFile}, {"PipeLink.xls", CardProblem::NotAFile}};
  ASSERT_EQ(listing.cards.size(), std::size(want));
  for (const auto& w : want) {
    const FoundCard* card = Named(listing, w.file);
    ASSERT_NE(card, nullptr) << w.file;
    EXPECT_EQ(card->problem, w.problem) << w.file;
  }
  EXPECT_EQ(Named(listing, "Big.xls")->size, 100ull * 1024 * 1024);
  EXPECT_EQ(listing.leftOverCopies, std::vector<std::string>{"Owl_.xls"});
  std::string bytes = "left from before";
  for (auto& card : listing.cards) {
    const CardProblem listed = card.problem;
    EXPECT_EQ(ReadCard(dir.path(), card, bytes), listed == CardProblem::None) << card.fileName;
    EXPECT_EQ(card.problem, listed) << card.fileName;
    EXPECT_EQ(bytes.empty(), listed != CardProblem::None) << card.fileName;
  }
}

TEST(ReportFolder, ACardReplacedByAFifoAfterTheListingIsNotRead) {
  TempFolder dir;
  dir.Write("Owl.xls", Card("Owl", {}));
  FolderListing listing = ListFolder(dir.path());
  ASSERT_EQ(listing.cards.size(), 1u);
  std::filesystem::remove(dir.PathOf("Owl.xls"));
  ASSERT_EQ(::mkfifo(dir.PathOf("Owl.xls").c_str(), 0644), 0);
  std::string bytes;
  EXPECT_FALSE(ReadCard(dir.path(), listing.cards[0], bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(listing.cards[0].problem, CardProblem::NotAFile);
}

TEST(ReportClass, AFolderThatCannotBeReadIsNamedAndTheOthersStillCount) {
  TempFolder dir;
  dir.Write("Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  const ClassReport report = ReadClass({dir.PathOf("missing"), dir.path()});
  ASSERT_EQ(report.folders.size(), 2u);
  EXPECT_FALSE(report.folders[0].readable);
  EXPECT_EQ(report.folders[0].error, ENOENT);
  EXPECT_TRUE(report.folders[1].readable);
  ASSERT_EQ(report.pupils.size(), 1u);
  EXPECT_EQ(report.DrillCount(), 1u);
}

TEST(ReportClass, StrangeCardsAreListedAndNotCounted) {
  TempFolder dir;
  dir.Write("Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  dir.Write("Zed.xls", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
  dir.Write("Amy.xls", "");
  const ClassReport report = ReadClass({dir.path()});
  ASSERT_EQ(report.strange.size(), 2u);
  EXPECT_EQ(report.strange[0].fileName, "Amy.xls");
  EXPECT_EQ(report.strange[0].reason, StrangeCard::Reason::NoSignature);
  EXPECT_EQ(report.strange[1].fileName, "Zed.xls");
  ASSERT_EQ(report.pupils.size(), 1u);
  EXPECT_EQ(report.pupils[0].name, "Owl");
}

// One pupil's cards from two folders: oldest first, a day's rows in the order of the folders,
// and a row whose date does not read stays after the row before it on its card.
TEST(ReportClass, ThePupilsCardsOfSeveralFoldersAreMergedOldestFirst) {
  ClassReport report;
  report.folders = {{"a", "/a", true, 0}, {"b", "/b", true, 0}};
  AddCardBytes(report, 0, "Owl", "Owl.xls",
               Card("Owl", {Row("10-01-2008", 1, 1, 100, 10, "a1"), "garbage line",
                            Row("12-01-2008", 1, 1, 100, 10, "a2")}));
  AddCardBytes(report, 1, "Owl", "Owl.xls",
               Card("Owl", {Row("09-01-2008", 1, 1, 100, 10, "b1"),
                            Row("10-01-2008", 1, 1, 100, 10, "b2")}));
  AddCardBytes(report, 1, "Amy", "Amy.xls", Card("Amy", {}));
  FinishClass(report);
  ASSERT_EQ(report.pupils.size(), 2u);
  EXPECT_EQ(report.pupils[0].name, "Amy");
  const Pupil& owl = report.pupils[1];
  EXPECT_EQ(owl.folders, (std::vector<uint16_t>{0, 1}));
  std::vector<std::string> order;
  for (const Drill& d : owl.drills) order.emplace_back(owl.TextOf(d));
  EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "garbage line", "b2", "a2"}));
  EXPECT_EQ(owl.drills[2].fault, RowFault::NotARow);
  EXPECT_EQ(report.DrillCount(), 4u);
}

TEST(ReportFigures, CountOnlyWhatReadsAndTheLastTenOfIt) {
  ClassReport report;
  report.folders = {{"a", "/a", true, 0}};
  std::vector<std::string> rows;
  // Twelve drills on twelve days: percent 0, 10, ..., 110 capped at 100 for the last; the
  // first two take 100 s for 1 problem, the rest 10 s for 2 problems; one of no problem; a
  // faulty row among them.
  for (int i = 0; i < 12; ++i) {
    const std::string date = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + "-03-2008";
    const int percent = std::min(i * 10, 100);
    rows.push_back(i < 2 ? Row(date, 1, 0, percent, 100) : Row(date, 2, 1, percent, 10));
    if (i == 5) rows.push_back(Row(date, 2, 1, 50, 10).substr(0, 30));
  }
  rows.push_back(Row("13-03-2008", 0, 0, 0, 5));
  AddCardBytes(report, 0, "Owl", "Owl.xls", Card("Owl", rows));
  FinishClass(report);
  const PupilFigures f = FiguresOf(report.pupils[0]);
  EXPECT_EQ(f.drills, 13u);
  EXPECT_EQ(f.faulty, 1u);
  EXPECT_EQ(*f.firstDay, DaysFromCivil(2008, 3, 1));
  EXPECT_EQ(*f.lastDay, DaysFromCivil(2008, 3, 13));
  EXPECT_EQ(f.problems, 2 * 1 + 10 * 2 + 0);
  EXPECT_EQ(f.correct, 10);
  // 0+10+...+100 (ten values of i*10 for i < 11, then 100) and the last 0: 650 / 13.
  EXPECT_DOUBLE_EQ(*f.meanPercent, (550.0 + 100 + 0) / 13);
  // The last ten: i = 3 .. 11 (30..100, 100) and the drill of no problem (0).
  EXPECT_DOUBLE_EQ(*f.meanPercentLast10, (30 + 40 + 50 + 60 + 70 + 80 + 90 + 100 + 100 + 0) / 10.0);
  EXPECT_EQ(*f.bestPercent, 100);
  // Nine of the last ten had problems: 90 s over 18 problems; the drill of none is left out.
  EXPECT_DOUBLE_EQ(*f.secondsPerProblemLast10, 90.0 / 18);
  ASSERT_NE(f.last, nullptr);
  EXPECT_EQ(f.last->problems, 0);
}

TEST(ReportFigures, APupilWithNoDrillHasNoMeans) {
  Pupil p;
  p.name = "Amy";
  const PupilFigures f = FiguresOf(p);
  EXPECT_EQ(f.drills, 0u);
  EXPECT_FALSE(f.meanPercent);
  EXPECT_FALSE(f.secondsPerProblemLast10);
  EXPECT_EQ(f.last, nullptr);
}

TEST(ReportFile, IsWrittenWholeOrNotAtAll) {
  TempFolder dir;
  dir.Write("page.html", "old");
  {
    WholeFile file(dir.PathOf("page.html"));
    ASSERT_TRUE(file.Open());
    file.Write("new bytes");
    // Not committed: the old file stays, and nothing is left beside it.
  }
  EXPECT_EQ(dir.Read("page.html"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  {
    WholeFile file(dir.PathOf("page.html"));
    ASSERT_TRUE(file.Open());
    file.Write(std::string(3 << 20, 'x'));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(dir.Read("page.html").size(), 3u << 20);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  WholeFile nowhere(dir.PathOf("missing/page.html"));
  EXPECT_FALSE(nowhere.Open());
  EXPECT_EQ(nowhere.error(), ENOENT);
  EXPECT_FALSE(nowhere.Commit());
}

TEST(ReportFile, ALinkInTheTargetsPlaceIsReplacedNotFollowed) {
  TempFolder dir;
  dir.Write("elsewhere.txt", "keep me");
  std::filesystem::create_symlink(dir.PathOf("elsewhere.txt"), dir.PathOf("page.html"));
  WholeFile file(dir.PathOf("page.html"));
  ASSERT_TRUE(file.Open());
  file.Write("page");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(dir.Read("elsewhere.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.PathOf("page.html")));
  EXPECT_EQ(dir.Read("page.html"), "page");
}

// `bytes` written whole to `path`: whether they were put in place; `error` the file's error.
bool WriteWhole(const std::string& path, const std::string& bytes, int& error) {
  WholeFile file(path);
  bool done = false;
  if (file.Open()) {
    file.Write(bytes);
    done = file.Commit();
  }
  error = file.error();
  return done;
}

// The old file is swapped out and removed, a hard link to it elsewhere keeps the old bytes, and a
// folder in the target's place is neither swapped nor emptied: the write fails and nothing stays.
TEST(ReportFile, TheOldFileGoesAndAFolderInItsPlaceStays) {
  TempFolder dir;
  dir.Write("page.html", "old");
  std::filesystem::create_hard_link(dir.PathOf("page.html"), dir.PathOf("kept.html"));
  int error = 0;
  ASSERT_TRUE(WriteWhole(dir.PathOf("page.html"), "new", error));
  EXPECT_EQ(dir.Read("page.html"), "new");
  EXPECT_EQ(dir.Read("kept.html"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  std::filesystem::create_directory(dir.PathOf("table.csv"));
  dir.Write("table.csv/inside", "x");
  EXPECT_FALSE(WriteWhole(dir.PathOf("table.csv"), "table", error));
  EXPECT_NE(error, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.PathOf("table.csv")));
  EXPECT_EQ(dir.Read("table.csv/inside"), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(ReportTable, FieldsAreQuotedAsRfc4180AsksAndFormulasStayText) {
  const struct {
    const char* in;
    bool text;
    const char* out;
  } cases[] = {
      {"75", false, "75"},
      {"2.5", false, "2.5"},
      {"Owl", true, "\"Owl\""},
      {"", true, "\"\""},
      {"a,b", true, "\"a,b\""},
      {"say \"hi\"", true, "\"say \"\"hi\"\"\""},
      {"two\r\nlines", true, "\"two\r\nlines\""},
      {"=1+1", true, "\"'=1+1\""},
      {"+7", true, "\"'+7\""},
      {"-x", true, "\"'-x\""},
      {"@SUM(A1)", true, "\"'@SUM(A1)\""},
      {"Хорошо, да", true, "\"Хорошо, да\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in, c.text), c.out) << c.in;
}

// Numbers, dates and escaped texts as the page and the table write them, around the edges of
// the quick ways (one to four digits, whole numbers beyond 32 bits, rounding, the writer's
// buffer filled and a text longer than it).
TEST(ReportText, NumbersDatesAndTextsAsThePageAndTheTableWriteThem) {
  struct Russian {
    double value;
    int places;
    const char* text;
  };
  for (const Russian& c :
       {Russian{0, 6, "0"}, Russian{-0.0, 6, "0"}, Russian{7, 6, "7"}, Russian{10, 1, "10"},
        Russian{99, 6, "99"}, Russian{100, 6, "100"}, Russian{999, 6, "999"},
        Russian{1000, 6, "1000"}, Russian{9999, 6, "9999"}, Russian{10000, 6, "10000"},
        Russian{4294967296.0, 6, "4294967296"}, Russian{-86380, 6, "-86380"},
        Russian{12.5, 1, "12,5"}, Russian{70.0 / 6, 1, "11,7"}, Russian{14.5, 2, "14,5"},
        Russian{0.05, 1, "0,1"}, Russian{-0.04, 1, "0"}, Russian{-2.5, 1, "-2,5"},
        Russian{1234567.125, 6, "1234567,125"}})
    EXPECT_EQ(RussianNumber(c.value, c.places), c.text) << c.value << " to " << c.places;
  struct Plain {
    float value;
    const char* text;
  };
  for (const Plain& c : {Plain{0.1f, "0.1"}, Plain{2.5f, "2.5"}, Plain{40.f, "40"},
                         Plain{-3.f, "-3"}, Plain{1e10f, "10000000000"}, Plain{1234.f, "1234"}}) {
    std::string text;
    AppendPlainNumber(text, c.value);
    EXPECT_EQ(text, c.text) << c.value;
  }
  EXPECT_EQ(PlainNumber(2000), "2000");
  EXPECT_EQ(PlainNumber(-12345678901.0), "-12345678901");

  const int32_t day = DaysFromCivil(2008, 1, 9);
  EXPECT_EQ(RussianDate(day), "09.01.2008");
  EXPECT_EQ(IsoDate(day), "2008-01-09");
  EXPECT_EQ(ShortDate(DaysFromCivil(2021, 10, 28)), "28.10.21");
  // One writer, the same day twice and then others: each written as its own.
  std::string dates;
  {
    TextWriter w(dates);
    for (const int32_t d : {day, day, day + 1, DaysFromCivil(2020, 2, 29), day}) {
      w.IsoDate(d);
      w.Char(' ');
    }
  }
  EXPECT_EQ(dates, "2008-01-09 2008-01-09 2008-01-10 2020-02-29 2008-01-09 ");

  EXPECT_EQ(Html("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");
  std::string utf8;
  AppendUtf8(utf8, "\xCF\xF0\xE8 ok");
  EXPECT_EQ(utf8, "При ok");
  // Many small pieces and one longer than the writer's buffer come out whole and in order.
  std::string out;
  const std::string longText(20000, 'x');
  {
    TextWriter w(out);
    for (int i = 0; i < 3000; ++i) {
      w.Whole(static_cast<uint64_t>(i % 10));
      w.Text("<td>");
    }
    w.Text(longText);
    w.Html("&");
  }
  std::string want;
  for (int i = 0; i < 3000; ++i) want += std::to_string(i % 10) + "<td>";
  want += longText + "&amp;";
  EXPECT_EQ(out, want);
}

// Parts made on several threads are used in order, each after its make, and a part is never
// made while another of its slot (i % slots) is made or in use, so a slot's buffer may be used
// again; with more slots than threads too.
TEST(ReportInOrder, UsesEachPartInOrderAfterItIsMadeAndNeverSharesASlot) {
  struct Case {
    size_t threads, slots;
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{8, 8}, Case{3, 8}, Case{1, 4}}) {
    constexpr size_t kParts = 60;
    std::vector<std::atomic<int>> busy(c.slots);
    std::vector<std::atomic<bool>> made(kParts);
    std::atomic<bool> clash{false};
    std::atomic<size_t> running{0}, most{0};
    std::vector<size_t> order;
    InOrder(
        kParts, c.threads, c.slots,
        [&](size_t i) {
          if (busy[i % c.slots].fetch_add(1) != 0) clash = true;
          const size_t now = ++running;
          for (size_t m = most; now > m && !most.compare_exchange_weak(m, now);) {
          }
          std::this_thread::sleep_for(std::chrono::microseconds((i * 37) % 200));
          made[i] = true;
          --running;
          busy[i % c.slots].fetch_sub(1);
        },
        [&](size_t i) {
          EXPECT_TRUE(made[i]) << i;
          if (busy[i % c.slots].fetch_add(1) != 0) clash = true;
          std::this_thread::sleep_for(std::chrono::microseconds((i * 53) % 150));
          busy[i % c.slots].fetch_sub(1);
          order.push_back(i);
        });
    EXPECT_FALSE(clash) << c.threads << " threads, " << c.slots << " slots";
    EXPECT_LE(most.load(), c.threads);
    ASSERT_EQ(order.size(), kParts);
    for (size_t i = 0; i < kParts; ++i) EXPECT_EQ(order[i], i);
  }
}

}  // namespace
}  // namespace tq::test
