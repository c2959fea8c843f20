// The class report's reading of folders through the file system port and merging of pupils,
// its figures, its page's charts and rows, its two files written whole or not at all under a
// fault sweep, and its table's quoting, each in a temporary folder of its own.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "card/card_format.h"
#include "report/class_folders.h"
#include "report/class_report.h"
#include "report/report_output.h"
#include "report/report_page.h"
#include "report/report_table.h"
#include "report/report_text.h"
#include "runtime/calendar.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/temp_folder.h"

namespace tq::test {
namespace {

using namespace tq::report;

std::string Row(const std::string& date, const std::string& problems, int right, int percent,
                int seconds, const std::string& comment = "Usual day",
                const std::string& digits = "1") {
  return ResultRow({date, problems, "1", digits, "0", "-", problems, " " + std::to_string(right),
                    " " + std::to_string(percent), " " + std::to_string(seconds), comment});
}
std::string Row(const std::string& date, int problems, int right, int percent, int seconds,
                const std::string& comment = "Usual day") {
  return Row(date, std::to_string(problems), right, percent, seconds, comment);
}

std::string Card(const std::string& name, const std::vector<std::string>& rows) {
  std::vector<std::string> lines = CardHeading(name);
  lines.insert(lines.end(), rows.begin(), rows.end());
  for (auto& l : CardClosingLines()) lines.push_back(l);
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  return bytes;
}

std::vector<Note::Kind> Kinds(const ClassReport& report) {
  std::vector<Note::Kind> kinds;
  for (const Note& n : report.notes) kinds.push_back(n.kind);
  return kinds;
}

ClassReport ReadOne(FileSystem& files) { return ReadSources({{"/class", files}}); }

// What may stand under a card's name that is no card: none of it is opened, none makes the
// report wait (the test has a time limit in CTest), and a link to a card is read once. Names
// that are no pupil's and a left-over copy are noted.
TEST(ReportRead, WhatIsNoCardIsNotedAndNeverOpened) {
  TempFolder dir;
  dir.Write("Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  std::filesystem::create_directory(dir.PathOf("Dir.xls"));
  ASSERT_EQ(::mkfifo(dir.PathOf("Pipe.xls").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir.PathOf("Dev.xls"));
  std::filesystem::create_symlink("Owl.xls", dir.PathOf("Link.xls"));
  std::filesystem::create_symlink("missing", dir.PathOf("Gone.xls"));
  { std::ofstream big(dir.PathOf("Big.xls")); }
  std::filesystem::resize_file(dir.PathOf("Big.xls"), kMaxCardBytes + 1);
  for (const char* other : {"Owl2.xls", "Owl.XLS", "notes.txt", "Owl_.xls", "Owl.xls.new"})
    dir.Write(other, "x");

  DiskFileSystem files(dir.path());
  const ClassReport report = ReadOne(files);
  std::map<std::string, Note::Kind> notes;
  for (const Note& n : report.notes) notes[n.name] = n.kind;
  using K = Note::Kind;
  const std::map<std::string, Note::Kind> want = {
      {"Big.xls", K::TooLarge},      {"Dev.xls", K::NotAFile},      {"Dir.xls", K::NotAFile},
      {"Gone.xls", K::Unreadable},   {"Owl.XLS", K::NotAPupilName}, {"Owl2.xls", K::NotAPupilName},
      {"Owl_.xls", K::LeftOverCopy}, {"Pipe.xls", K::NotAFile},     {"Link.xls", K::SameCard}};
  EXPECT_EQ(notes, want);
  EXPECT_EQ(report.StrangeCount(), 5u);
  ASSERT_EQ(report.pupils.size(), 1u);
  EXPECT_EQ(report.pupils[0].name, "Owl");  // the card under its own name; the link is noted
  EXPECT_EQ(report.DrillCount(), 1u);
}

// A card is credited where it really lies: a link to another folder's card is named and not
// read; a card with a second name (a hard link) in another folder is read once, under the name
// its own title gives, wherever that folder comes in the list; when no name is its title's,
// where it was reached first.
TEST(ReportRead, ACardIsCreditedWhereItReallyIs) {
  TempFolder dir;
  for (const char* f : {"ann", "bob", "cat", "dan", "eve"})
    std::filesystem::create_directory(dir.PathOf(f));
  dir.Write("bob/Bob.xls", Card("Bob", {Row("09-01-2008", 2, 1, 50, 30, "Bob's")}));
  std::filesystem::create_symlink("../bob/Bob.xls", dir.PathOf("ann/Ann.xls"));
  std::filesystem::create_hard_link(dir.PathOf("bob/Bob.xls"), dir.PathOf("cat/Cat.xls"));
  dir.Write("dan/Dan.xls", Card("Zed", {Row("09-01-2008", 2, 1, 50, 30)}));
  std::filesystem::create_hard_link(dir.PathOf("dan/Dan.xls"), dir.PathOf("eve/Eve.xls"));

  const ClassReport report = ReadClass({dir.PathOf("ann"), dir.PathOf("cat"), dir.PathOf("bob"),
                                        dir.PathOf("dan"), dir.PathOf("eve")});
  std::vector<std::string> pupils;
  for (const Pupil& p : report.pupils) pupils.push_back(p.name);
  EXPECT_EQ(pupils, (std::vector<std::string>{"Bob", "Dan"}));
  ASSERT_EQ(report.pupils[0].folders, std::vector<uint16_t>{2}) << "Bob's drills in bob alone";
  EXPECT_EQ(report.pupils[0].drills.size(), 1u);
  std::map<std::string, Note::Kind> notes;
  for (const Note& n : report.notes)
    notes[report.folders[n.folder].shown.substr(dir.path().size() + 1) + "/" + n.name] = n.kind;
  using K = Note::Kind;
  EXPECT_EQ(notes, (std::map<std::string, Note::Kind>{{"ann/Ann.xls", K::LinkOut},
                                                      {"cat/Cat.xls", K::SameCard},
                                                      {"eve/Eve.xls", K::SameCard}}));
}

// The class's folders from patterns: links and folders that are not their login's are skipped
// and named, files are no folders, and a pattern that matches nothing is given as it is.
TEST(ClassFolders, LinksAndFoldersOfOtherLoginsAreSkipped) {
  TempFolder dir;
  const std::string me = ::getpwuid(::getuid())->pw_name;
  for (const std::string& f : {me, std::string("nobody-such-login"), std::string(".") + me})
    std::filesystem::create_directory(dir.PathOf(f));
  std::filesystem::create_directory_symlink(dir.PathOf(me), dir.PathOf("zz"));
  dir.Write("file", "x");
  const FoundFolders found =
      FindClassFolders({dir.path() + "/%u", dir.path() + "/*", dir.path() + "/none/%u"});
  EXPECT_EQ(found.folders, (std::vector<std::string>{dir.PathOf(me), dir.PathOf("." + me),
                                                     dir.PathOf("nobody-such-login"),
                                                     dir.PathOf(me), dir.path() + "/none/%u"}));
  EXPECT_EQ(found.linked, (std::vector<std::string>{dir.PathOf("zz"), dir.PathOf("zz")}));
  EXPECT_EQ(found.foreign,
            (std::vector<std::string>{dir.PathOf("." + me), dir.PathOf("nobody-such-login")}));
}

// A folder named twice, or reached again through a link or another spelling, is read once.
TEST(ReportRead, AFolderNamedTwiceIsReadOnce) {
  TempFolder dir;
  std::filesystem::create_directory(dir.PathOf("a"));
  dir.Write("a/Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  std::filesystem::create_directory_symlink(dir.PathOf("a"), dir.PathOf("link"));
  const ClassReport report =
      ReadClass({dir.PathOf("a"), dir.PathOf("a") + "/./", dir.PathOf("link"), dir.PathOf("a")});
  ASSERT_EQ(report.folders.size(), 1u);
  EXPECT_EQ(Kinds(report), std::vector<Note::Kind>(3, Note::Kind::RepeatedFolder));
  EXPECT_EQ(report.DrillCount(), 1u);
}

// A file system on which a card is gone for a moment, as while the program puts a new card in
// its place, for the first `gone` opens of it.
class ReplacingFileSystem final : public ForwardingFileSystem {
 public:
  ReplacingFileSystem(FileSystem& real, int gone) : ForwardingFileSystem(real), gone_(gone) {}
  int opens = 0;
  Opened OpenRead(const std::string& n) override {
    return ++opens <= gone_ ? Opened{kNoHandle, FileError::NotFound} : real_.OpenRead(n);
  }

 private:
  int gone_;
};

TEST(ReportRead, ACardReplacedWhileItIsReadIsReadAgain) {
  TempFolder dir;
  dir.Write("Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  DiskFileSystem disk(dir.path());
  ReplacingFileSystem twice(disk, 2);
  const ClassReport again = ReadOne(twice);
  EXPECT_EQ(again.DrillCount(), 1u);
  EXPECT_TRUE(again.notes.empty());
  EXPECT_EQ(twice.opens, 3);
  // Gone for good: tried a few times, then called unreadable.
  ReplacingFileSystem always(disk, 1000);
  const ClassReport gone = ReadOne(always);
  EXPECT_EQ(Kinds(gone), std::vector<Note::Kind>{Note::Kind::Unreadable});
  EXPECT_EQ(gone.notes[0].error, FileError::NotFound);
  EXPECT_GT(always.opens, 1);
  EXPECT_LE(always.opens, 5);
}

// The program putting new cards in place while the report reads them, as a class's computers
// do during a lesson: every read finds one card or the other, whole, and never calls it
// anything else.
TEST(ReportRead, CardsRenamedIntoPlaceWhileReadAreReadWhole) {
  TempFolder dir;
  const std::string one = Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)});
  const std::string two =
      Card("Owl", {Row("09-01-2008", 2, 1, 50, 30), Row("10-01-2008", 2, 2, 100, 20)});
  dir.Write("Owl.xls", one);
  std::atomic<bool> stop{false};
  std::thread program([&] {
    for (int i = 0; !stop; ++i) {
      dir.Write("Owl.xls.new", i % 2 ? one : two);
      std::filesystem::rename(dir.PathOf("Owl.xls.new"), dir.PathOf("Owl.xls"));
    }
  });
  DiskFileSystem files(dir.path());
  for (int i = 0; i < 300; ++i) {
    const ClassReport report = ReadOne(files);
    EXPECT_TRUE(report.notes.empty()) << i << ": " << FileErrorText(report.notes[0].error);
    const size_t drills = report.DrillCount();
    EXPECT_TRUE(drills == 1 || drills == 2) << i;
  }
  stop = true;
  program.join();
}

// One pupil's cards from two folders: oldest first, a day's rows in the order of the folders,
// and a row whose date does not read stays after the row before it on its card.
TEST(ReportRead, ThePupilsCardsOfSeveralFoldersAreMergedOldestFirst) {
  ClassReport report;
  report.folders = {{"/a", FileError::None}, {"/b", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls",
          Card("Owl", {Row("10-01-2008", 1, 1, 100, 10, "a1"), "garbage line",
                       Row("12-01-2008", 1, 1, 100, 10, "a2")}));
  AddCard(report, 1, "Owl", "Owl.xls",
          Card("Owl", {Row("09-01-2008", 1, 1, 100, 10, "b1"),
                       Row("10-01-2008", 1, 1, 100, 10, std::string("b\x01\x7f") + "2")}));
  AddCard(report, 1, "Amy", "Amy.xls", Card("Amy", {}));
  FinishClass(report);
  ASSERT_EQ(report.pupils.size(), 2u);
  EXPECT_EQ(report.pupils[0].name, "Amy");
  const Pupil& owl = report.pupils[1];
  EXPECT_EQ(owl.folders, (std::vector<uint16_t>{0, 1}));
  std::vector<std::string> order;
  for (const Drill& d : owl.drills) order.emplace_back(owl.TextOf(d));
  // Control characters of a text are blanks.
  EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "garbage line", "b  2", "a2"}));
  EXPECT_EQ(owl.drills[2].fault, RowFault::NotARow);
  EXPECT_EQ(report.DrillCount(), 4u);
}

TEST(ReportFigures, CountWhatReadsAndScoreWhatAskedSomething) {
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  std::vector<std::string> rows;
  // Twelve drills on twelve days: percent 0, 10, ..., 100 capped; the first two take 100 s for
  // 1 problem, the rest 10 s for 2 problems; a faulty row among them; then a drill of no
  // problems, which counts but is not scored, and a negative count and a count no card holds,
  // which are faulty rows.
  for (int i = 0; i < 12; ++i) {
    const std::string date = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + "-03-2008";
    const int percent = std::min(i * 10, 100);
    rows.push_back(i < 2 ? Row(date, 1, 0, percent, 100) : Row(date, 2, 1, percent, 10));
    if (i == 5) rows.push_back(Row(date, 2, 1, 50, 10).substr(0, 30));
  }
  rows.push_back(Row("13-03-2008", 0, 0, 0, 5));
  rows.push_back(Row("13-03-2008", -5, 0, 0, 5));
  rows.push_back(Row("13-03-2008", "1e39", 0, 0, 5));
  AddCard(report, 0, "Owl", "Owl.xls", Card("Owl", rows));
  FinishClass(report);
  const PupilFigures f = FiguresOf(report.pupils[0]);
  EXPECT_EQ(f.drills, 13u);
  EXPECT_EQ(f.unscored, 1u);
  EXPECT_EQ(f.faulty, 3u);
  EXPECT_EQ(report.pupils[0].drills.back().fault, RowFault::OutOfRange);
  EXPECT_EQ(*f.firstDay, DaysFromCivil(2008, 3, 1));
  EXPECT_EQ(*f.lastDay, DaysFromCivil(2008, 3, 13));
  EXPECT_EQ(f.problems, 2 * 1 + 10 * 2);
  EXPECT_EQ(f.correct, 10);
  EXPECT_DOUBLE_EQ(*f.meanPercent, (550.0 + 100) / 12);
  EXPECT_DOUBLE_EQ(*f.meanPercentLast10,
                   (20 + 30 + 40 + 50 + 60 + 70 + 80 + 90 + 100 + 100) / 10.0);
  EXPECT_EQ(*f.bestPercent, 100);
  EXPECT_DOUBLE_EQ(*f.secondsPerProblemLast10, 100.0 / 20);
  ASSERT_NE(f.last, nullptr);
  EXPECT_EQ(f.last->problems, 0);

  Pupil none;
  const PupilFigures empty = FiguresOf(none);
  EXPECT_EQ(empty.drills, 0u);
  EXPECT_FALSE(empty.meanPercent);
  EXPECT_FALSE(empty.secondsPerProblemLast10);
  EXPECT_EQ(empty.last, nullptr);
}

// Counts beyond a float's whole numbers stay as written.
TEST(ReportFigures, LargeCountsStayExact) {
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls",
          Card("Owl", {Row("09-01-2008", 16777217, 16777217, 100, 1)}));
  EXPECT_EQ(FiguresOf(report.pupils[0]).problems, 16777217.0);
  EXPECT_EQ(RussianNumber(16777217, 6), "16777217");
}

TEST(ReportFigures, BySettingsInTheOrderTheyFirstAppear) {
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls",
          Card("Owl", {Row("01-03-2008", "10", 8, 80, 30, "", "2"),
                       Row("02-03-2008", "10", 6, 60, 50, "", "3"),
                       Row("03-03-2008", "10", 4, 40, 20, "", "2"),
                       Row("04-03-2008", "0", 0, 0, 1, "", "3")}));
  const std::vector<SettingsFigures> by = FiguresBySettings(report.pupils[0]);
  ASSERT_EQ(by.size(), 2u);
  EXPECT_EQ(by[0].settings.digits, 2);
  EXPECT_EQ(by[0].drills, 2u);
  EXPECT_DOUBLE_EQ(*by[0].meanPercent, 60);
  EXPECT_DOUBLE_EQ(*by[0].secondsPerProblem, 50.0 / 20);
  EXPECT_EQ(by[1].settings.digits, 3);
  EXPECT_EQ(by[1].drills, 2u);  // the drill of no problems counts, but is not scored
  EXPECT_DOUBLE_EQ(*by[1].meanPercent, 60);
  EXPECT_DOUBLE_EQ(*by[1].secondsPerProblem, 5);
}

// The page of `report`, written through a disk in `dir`.
std::string PageOf(const ClassReport& report, const TempFolder& dir) {
  DiskFileSystem files(dir.path());
  std::string failed;
  EXPECT_EQ(WriteReport(report, 0, files, "page.html", "page.csv", failed), FileError::None);
  return dir.Read("page.html");
}

std::vector<std::string> All(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    found.push_back((*it)[1]);
  return found;
}

// Two drills: where each point of both charts stands, and the mark where the settings changed.
TEST(ReportPage, ChartPointsStandWhereTheirDrillsAre) {
  TempFolder dir;
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls",
          Card("Owl", {Row("01-03-2008", "2", 1, 50, 10, "", "2"),
                       Row("02-03-2008", "2", 2, 100, 20, "", "3")}));
  FinishClass(report);
  // 600 × 230 units: the plot from 46 to 588 across and from 14 to 196 down.
  EXPECT_DOUBLE_EQ(ChartX(0, 2), 46 + 542 * 0.25);
  EXPECT_DOUBLE_EQ(ChartX(1, 2), 46 + 542 * 0.75);
  EXPECT_DOUBLE_EQ(ChartY(50, 100), 14 + 182 * 0.5);
  EXPECT_DOUBLE_EQ(ChartY(100, 100), 14);
  const std::string page = PageOf(report, dir);
  // Percent 50 and 100 of 100; 5 and 10 seconds a problem, of an axis up to 10.
  EXPECT_EQ(All(page, "<polyline class=\"[a-z]+\" points=\"([^\"]*)\""),
            (std::vector<std::string>{"181.5,105 452.5,14", "181.5,105 452.5,14"}));
  EXPECT_EQ(All(page, "<line class=\"setmark\" x1=\"([^\"]*)\""),
            (std::vector<std::string>{"452.5", "452.5"}));
  EXPECT_EQ(All(page, "data-marks=\"([0-9]+)\""), (std::vector<std::string>{"1", "1"}));
}

// A long card: the page shows its last rows and says where the rest is; the table holds all;
// a chart covers every drill in at most one point per unit across.
TEST(ReportPage, ShowsTheLastRowsAndTheTableHoldsAll) {
  TempFolder dir;
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  std::vector<std::string> rows;
  for (int i = 0; i < 1500; ++i) rows.push_back(Row("01-03-2008", 10, i % 11, (i % 11) * 10, 30));
  AddCard(report, 0, "Owl", "Owl.xls", Card("Owl", rows));
  FinishClass(report);
  const std::string page = PageOf(report, dir);
  const std::string section = page.substr(page.find("<table class=\"rows\""));
  EXPECT_EQ(All(section, "(<tr><td>)[0-9]").size(), kPageRows);
  EXPECT_NE(page.find("Показаны последние 100 строк из 1500"), std::string::npos);
  EXPECT_NE(section.find("<tr><td>1500</td>"), std::string::npos);
  EXPECT_EQ(section.find("<tr><td>1400</td>"), std::string::npos);
  const std::string csv = dir.Read("page.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1501);
  for (const std::string& points : All(page, "<polyline class=\"[a-z]+\" points=\"([^\"]*)\"")) {
    const auto n = std::count(points.begin(), points.end(), ' ') + 1;
    EXPECT_GT(n, 500);
    EXPECT_LE(n, 543);
  }
}

// The edges of a card's rows that a wrong clock or a changed card gives: a row dated after the
// day of the report is shown and marked but is never the pupil's last drill (the class table's
// "Последнее", the last-10 figures, the last drill's settings); a drill of no problems has an
// empty percentage in the table; a percentage above 100 makes its row faulty.
TEST(ReportEdges, AFutureRowAnEmptyDrillAndAPercentAboveAHundred) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::string lastComment;              // the comment of the last drill
    std::string lastDate;                 // the class table's "Последнее"
    std::optional<double> last10;         // % over the last 10
    size_t faulty;                        // rows that do not count
    std::vector<std::string> csvPercent;  // the table's percentage, row by row
    size_t futureMarks;                   // rows marked as dated after today
  };
  // The report is made on 10 January 2008.
  const Case cases[] = {
      {"a row dated after today",
       {Row("09-01-2008", 2, 1, 50, 30, "before"), Row("10-01-2008", 2, 2, 100, 30, "today"),
        Row("20-01-2009", 2, 0, 0, 30, "next year")},
       "today",
       "10.01.2008",
       75,
       0,
       {"50", "100", "0"},
       1},
      {"rows after today only",
       {Row("11-01-2008", 2, 2, 100, 30, "tomorrow")},
       "",
       "—",
       std::nullopt,
       0,
       {"100"},
       1},
      {"a drill of no problems",
       {Row("09-01-2008", 2, 1, 50, 30, "asked"), Row("10-01-2008", 0, 0, 0, 0, "none asked")},
       "none asked",
       "10.01.2008",
       50,
       0,
       {"50", ""},
       0},
      {"a percentage above 100",
       {Row("09-01-2008", 2, 1, 50, 30, "fine"), Row("10-01-2008", 2, 2, 101, 30, "changed"),
        Row("10-01-2008", 2, 2, 100, 30, "exactly all")},
       "exactly all",
       "10.01.2008",
       75,
       1,
       {"50", "100"},
       0},
  };
  const int32_t today = DaysFromCivil(2008, 1, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    ClassReport report;
    report.folders = {{"/a", FileError::None}};
    AddCard(report, 0, "Owl", "Owl.xls", Card("Owl", c.rows));
    FinishClass(report);
    MarkFuture(report, today);
    ASSERT_EQ(report.pupils.size(), 1u);
    const Pupil& owl = report.pupils[0];
    const PupilFigures f = FiguresOf(owl);
    EXPECT_EQ(f.last ? std::string(owl.TextOf(*f.last)) : std::string(), c.lastComment);
    EXPECT_EQ(f.lastDay ? RussianDate(*f.lastDay) : std::string("—"), c.lastDate);
    EXPECT_EQ(f.meanPercentLast10, c.last10);
    EXPECT_EQ(f.faulty, c.faulty);

    DiskFileSystem files(dir.path());
    std::string failed;
    ASSERT_EQ(WriteReport(report, today, files, "page.html", "page.csv", failed), FileError::None);
    std::istringstream csv(dir.Read("page.csv"));
    std::string line;
    std::getline(csv, line);  // the heading
    std::vector<std::string> percents;
    while (std::getline(csv, line)) {
      std::vector<std::string> fields;
      std::string field;
      for (std::istringstream cells(line); std::getline(cells, field, ',');)
        fields.push_back(field);
      ASSERT_GT(fields.size(), 8u) << line;
      percents.push_back(fields[8]);
    }
    EXPECT_EQ(percents, c.csvPercent);
    const std::string page = dir.Read("page.html");
    EXPECT_EQ(All(page, "(<tr class=\"future\">)").size(), c.futureMarks);
    EXPECT_EQ(All(page, "(позже сегодняшнего дня)").size(), c.futureMarks);
    // The class table's "Последнее" cell: the fourth of the pupil's row.
    const std::vector<std::string> classRow =
        All(page,
            "<tr><td class=\"t\"><a href=\"#p-Owl\">Owl</a></td><td>[0-9]+</td><td>[^<]*"
            "</td><td>([^<]*)</td>");
    EXPECT_EQ(classRow, std::vector<std::string>{c.lastDate});
  }
}

// A pupil is a name signed in under one login: two folders' "Petya" are two pupils, each with
// the folder's login (the pattern's "%u", else the folder's name), on the page and in the
// table. Folders named one by one (one per classroom computer) still merge a name's cards.
TEST(ReportRead, TwoLoginsPupilsOfOneNameAreTwoPupils) {
  TempFolder dir;
  const std::string me = ::getpwuid(::getuid())->pw_name;
  for (const std::string& f : {std::string("ann"), std::string("bob"), me})
    std::filesystem::create_directory(dir.PathOf(f));
  dir.Write("ann/Petya.xls", Card("Petya", {Row("09-01-2008", 2, 1, 50, 30, "ann's")}));
  dir.Write("bob/Petya.xls", Card("Petya", {Row("10-01-2008", 2, 2, 100, 30, "bob's")}));
  dir.Write(me + "/Petya.xls", Card("Petya", {Row("11-01-2008", 2, 0, 0, 30, "mine")}));
  const ClassReport byPattern = ReadClassPatterns({dir.path() + "/%u", dir.path() + "/*"});
  std::vector<std::pair<std::string, std::string>> pupils;
  for (const Pupil& p : byPattern.pupils)
    pupils.emplace_back(p.login, p.drills.empty() ? "" : std::string(p.TextOf(p.drills[0])));
  EXPECT_EQ(pupils, (std::vector<std::pair<std::string, std::string>>{
                        {"ann", "ann's"}, {"bob", "bob's"}, {me, "mine"}}));
  for (const Pupil& p : byPattern.pupils) EXPECT_EQ(p.drills.size(), 1u) << p.login;

  TempFolder out;
  const std::string page = PageOf(byPattern, out);
  EXPECT_EQ(All(page, "<section class=\"pupil\" id=\"([^\"]*)\""),
            (std::vector<std::string>{"p-Petya@ann", "p-Petya@bob", "p-Petya@" + me}));
  EXPECT_EQ(All(page, "<a href=\"#p-Petya@[^\"]*\">(Petya <span class=\"login\">\\([^)]*\\))"),
            (std::vector<std::string>{"Petya <span class=\"login\">(ann)",
                                      "Petya <span class=\"login\">(bob)",
                                      "Petya <span class=\"login\">(" + me + ")"}));
  const std::string csv = out.Read("page.csv");
  for (const std::string& f : {std::string("ann"), std::string("bob"), me})
    EXPECT_NE(csv.find("\"" + dir.PathOf(f) + "\"\r\n"), std::string::npos) << f;

  const ClassReport byFolder = ReadClass({dir.PathOf("ann"), dir.PathOf("bob")});
  ASSERT_EQ(byFolder.pupils.size(), 1u);
  EXPECT_EQ(byFolder.pupils[0].drills.size(), 2u);
}

// A greyed minus box (2) is no minus, on the page and in the table alike.
TEST(ReportPage, AGreyedMinusIsNoMinus) {
  TempFolder dir;
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls",
          Card("Owl",
               {ResultRow({"01-03-2008", "2", "1", "1", "2", "-", "2", " 1", " 50", " 9", "x"})}));
  FinishClass(report);
  const std::string page = PageOf(report, dir);
  EXPECT_NE(page.find("<td>1</td><td>нет</td><td>—</td>"), std::string::npos);
  EXPECT_NE(page.find("без минуса"), std::string::npos);
  EXPECT_NE(dir.Read("page.csv").find(",1,1,0,,1,"), std::string::npos);
}

// The table by settings as the teacher reads it: the settings in the order they were first
// practised, also where two of them alternate (the later one was practised last), and a
// setting used only in drills of no problems with its count and a dash for each figure.
TEST(ReportPage, TheTableBySettingsInTheOrderPractisedWithADashForNoFigure) {
  TempFolder dir;
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls",
          Card("Owl", {Row("01-03-2008", "10", 8, 80, 30, "", "2"),
                       Row("02-03-2008", "10", 6, 60, 50, "", "3"),
                       Row("03-03-2008", "10", 4, 40, 20, "", "2"),
                       Row("04-03-2008", "0", 0, 0, 1, "", "4"),
                       Row("05-03-2008", "0", 0, 0, 2, "", "4")}));
  FinishClass(report);
  const std::string page = PageOf(report, dir);
  const size_t start = page.find("<table class=\"bysettings\"");
  ASSERT_NE(start, std::string::npos);
  const std::string table = page.substr(start, page.find("</table>", start) - start);
  EXPECT_EQ(All(table, "<tr><td class=\"t\">(.*?)</tr>"),
            (std::vector<std::string>{
                "цифр 2, пар 1, без минуса, без деления</td><td>2</td><td>60</td><td>2,5</td>",
                "цифр 3, пар 1, без минуса, без деления</td><td>1</td><td>60</td><td>5</td>",
                "цифр 4, пар 1, без минуса, без деления</td><td>2</td><td>—</td><td>—</td>"}));
}

// Skipped folders, which a pupil may make by the thousand, are named twenty of a kind and then
// counted, before the notes on cards; the page stays the size of the class.
TEST(ReportPage, SkippedFoldersAreNamedAFewThenCounted) {
  TempFolder dir;
  ClassReport report;
  report.folders = {{"/a", FileError::None}};
  AddCard(report, 0, "Owl", "Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  report.notes.push_back({Note::Kind::LeftOverCopy, 0, "Owl_.xls", 0, FileError::None, {}});
  for (int i = 0; i < 25; ++i)
    report.notes.push_back(
        {Note::Kind::ForeignFolder, 0, "/s/f" + std::to_string(i), 0, FileError::None, {}});
  report.notes.push_back({Note::Kind::LinkedFolder, 0, "/s/zz", 0, FileError::None, {}});
  FinishClass(report);
  const std::string page = PageOf(report, dir);
  EXPECT_NE(page.find("<b>/s/f19</b>"), std::string::npos);
  EXPECT_EQ(page.find("<b>/s/f20</b>"), std::string::npos);
  EXPECT_NE(page.find("<b>/s/zz</b> — ссылка: пропущена."), std::string::npos);
  const size_t counted = page.find("И ещё 5 папок не тех пользователей, чьё имя носят");
  ASSERT_NE(counted, std::string::npos);
  EXPECT_LT(counted, page.find("Owl_.xls")) << "the folders before the cards";
}

// Every call of the report's reading and writing failing in turn, once and from then on: the
// reading never counts a card's rows wrong (they count whole, or the card or folder is noted),
// and a write that fails gives its error and leaves both old files (but after the page's
// rename, the table's own rename failing leaves the new page); nothing stays beside them once a
// run succeeds.
TEST(ReportFaults, EveryReadAndWriteFailingInTurn) {
  TempFolder cards, out;
  cards.Write("Owl.xls", Card("Owl", {Row("09-01-2008", 2, 1, 50, 30)}));
  cards.Write("Amy.xls", Card("Amy", {Row("09-01-2008", 2, 2, 100, 30)}));
  out.Write("page.html", "old page");
  out.Write("page.csv", "old table");
  DiskFileSystem cardDisk(cards.path()), outDisk(out.path());

  FaultyFileSystem countedRead(cardDisk);
  const ClassReport clean = ReadOne(countedRead);
  ASSERT_EQ(clean.DrillCount(), 2u);
  for (const auto& fault : SweepFaults(countedRead)) {
    FaultyFileSystem faulty(cardDisk);
    faulty.SetFault(fault);
    const ClassReport report = ReadOne(faulty);
    const size_t noted = report.StrangeCount();
    const bool listed = report.folders[0].error == FileError::None;
    EXPECT_EQ(report.DrillCount() + noted, listed ? 2u : report.DrillCount() + noted)
        << FaultName(fault);
    if (!listed) {
      EXPECT_EQ(report.DrillCount(), 0u) << FaultName(fault);
    } else if (!fault.persistent) {
      EXPECT_EQ(report.DrillCount(), 2u) << FaultName(fault);
    }
  }

  FaultyFileSystem countedWrite(outDisk);
  std::string failed;
  ASSERT_EQ(WriteReport(clean, 0, countedWrite, "page.html", "page.csv", failed), FileError::None);
  const std::string newPage = out.Read("page.html"), newTable = out.Read("page.csv");
  ASSERT_NE(newPage, "old page");
  for (const auto& fault : SweepFaults(countedWrite)) {
    out.Write("page.html", "old page");
    out.Write("page.csv", "old table");
    FaultyFileSystem faulty(outDisk);
    faulty.SetFault(fault);
    const FileError error = WriteReport(clean, 0, faulty, "page.html", "page.csv", failed);
    const std::string page = out.Read("page.html"), table = out.Read("page.csv");
    if (error == FileError::None) {
      // A fault that the writing does not depend on (removing a temporary after success).
      EXPECT_EQ(page, newPage) << FaultName(fault);
      EXPECT_EQ(table, newTable) << FaultName(fault);
    } else {
      EXPECT_EQ(table, "old table") << FaultName(fault);
      const bool tableRename = fault.op == FileOp::Rename && fault.nth == 2;
      EXPECT_EQ(page, tableRename ? newPage : "old page") << FaultName(fault);
    }
    // The next run clears whatever a failed one left.
    ASSERT_EQ(WriteReport(clean, 0, outDisk, "page.html", "page.csv", failed), FileError::None);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 2)
        << FaultName(fault);
  }
}

// A temporary file that a report stopped while it wrote left is cleared by the next run.
TEST(ReportFaults, AStaleTemporaryIsClearedByTheNextRun) {
  TempFolder out;
  out.Write("page.html.new", "half a page");
  out.Write("page.csv.new", "half a table");
  ClassReport report;
  DiskFileSystem files(out.path());
  std::string failed;
  ASSERT_EQ(WriteReport(report, 0, files, "page.html", "page.csv", failed), FileError::None);
  EXPECT_FALSE(out.Exists("page.html.new"));
  EXPECT_FALSE(out.Exists("page.csv.new"));
  EXPECT_NE(out.Read("page.html").find("В папках нет карточек учеников."), std::string::npos);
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

TEST(ReportText, NumbersDatesAndTextsAsThePageAndTheTableWriteThem) {
  const struct {
    double value;
    int places;
    const char* text;
  } russian[] = {{0, 6, "0"},
                 {-0.0, 6, "0"},
                 {7, 6, "7"},
                 {10, 1, "10"},
                 {12.5, 1, "12,5"},
                 {70.0 / 6, 1, "11,7"},
                 {14.5, 2, "14,5"},
                 {-0.04, 1, "0"},
                 {-2.5, 1, "-2,5"},
                 {-86380, 6, "-86380"},
                 {1234567.125, 6, "1234567,125"},
                 {1e12, 6, "1000000000000"}};
  for (const auto& c : russian)
    EXPECT_EQ(RussianNumber(c.value, c.places), c.text) << c.value << " to " << c.places;
  for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{
           {0.1, "0.1"}, {2.5, "2.5"}, {40, "40"}, {-3, "-3"}, {16777217, "16777217"}})
    EXPECT_EQ(PlainNumber(value), text) << value;
  const int32_t day = DaysFromCivil(2008, 1, 9);
  EXPECT_EQ(RussianDate(day), "09.01.2008");
  EXPECT_EQ(IsoDate(day), "2008-01-09");
  EXPECT_EQ(ShortDate(DaysFromCivil(2021, 10, 28)), "28.10.21");
  EXPECT_EQ(Html("a<b & \"c\">"), "a&lt;b &amp; &quot;c&quot;&gt;");
  EXPECT_EQ(FromCore(std::string("\xCF\xF0\xE8\0\t\x7Fok", 8)), "При   ok");
  EXPECT_EQ(SafeUtf8("a\x01\xff"
                     "b"),
            "a ?b");
}

}  // namespace
}  // namespace tq::test
