// tallyquin-report [--open] [--out FILE.html] FOLDER...: reads every pupil's card in the
// folders (the current folder when none is named) and writes the class report, a page and a
// table for a spreadsheet, into the first folder or beside FILE.html. The cards are only read.
// Exit status 0 when both files were written; 1, with a line on standard error, when not;
// 2 for a command line it does not take. A folder that cannot be read is named on standard
// error either way.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "card/card_names.h"
#include "card/card_rows.h"
#include "card/answer_record.h"
#include "report/class_report.h"
#include "report/pupil_mistakes.h"
#include "report/report_output.h"
#include "report/report_text.h"
#include "runtime/calendar.h"
#include "runtime/desktop_open.h"
#include "runtime/program_options.h"
#include "window/program_files.h"

namespace {

using namespace tq::report;

constexpr const char* kUsage =
    "usage: tallyquin-report [--open] [--pupil-page] [--out FILE.html] [--class PATTERN]...\n"
    "                        [FOLDER...]\n"
    "       tallyquin-report --list-pupils|--list-folders [--class PATTERN]... [FOLDER...]\n";
constexpr const char* kOptions =
    "Reads every pupil's card NAME.xls in the folders (the current folder when none is named)\n"
    "and writes the class report: a page Итоги.html and a table Итоги.csv into the first\n"
    "folder, or FILE.html and FILE.csv. The cards are only read.\n"
    "\n"
    "  --open           open the page in the desktop's browser when written\n"
    "  --out FILE.html  write the page to FILE.html and the table beside it\n"
    "  --pupil-page     a pupil's own page of their own folder, titled \"Мои результаты\"\n"
    "  --class PATTERN  read the folders PATTERN matches (an absolute path): * and ? match\n"
    "                   within a name, %u a login, whose folder must belong to that login;\n"
    "                   folders that are links are skipped; the page's folder must then be\n"
    "                   none of the folders read (the line may come more than once)\n"
    "  --list-pupils    write nothing, but print the pupils the report finds, one a line, in\n"
    "                   the page's order (a name that two logins' pupils share followed by\n"
    "                   the login in brackets), as tallyquin-sheet --names - reads them\n"
    "  --list-folders   write nothing, but print the folders that hold a pupil's card, one a\n"
    "                   line, as tallyquin-sheet --mistakes - reads them\n"
    "  --help           print this text and exit\n"
    "  --version        print the version and exit\n";

struct Options {
  bool open = false;
  bool ownResults = false;   // --pupil-page
  bool listPupils = false;   // --list-pupils
  bool listFolders = false;  // --list-folders
  std::string page;          // empty: Итоги.html in the first folder
  std::vector<std::string> folders;
  std::vector<std::string> patterns;  // --class
};

// The command line, or the exit status 2 when it holds an option the report does not take.
std::optional<Options> ParseOptions(int argc, char** argv, int& status) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--open") {
      options.open = true;
    } else if (arg == "--pupil-page") {
      options.ownResults = true;
    } else if (arg == "--list-pupils") {
      options.listPupils = true;
    } else if (arg == "--list-folders") {
      options.listFolders = true;
    } else if (arg == "--out" && i + 1 < argc) {
      options.page = argv[++i];
    } else if (arg == "--class" && i + 1 < argc) {
      const std::string pattern = argv[++i];
      if (!pattern.starts_with("/")) {
        std::fprintf(stderr, "tallyquin-report: --class %s: нужен путь от корня («/»)\n%s",
                     SafeUtf8(pattern).c_str(), kUsage);
        status = 2;
        return std::nullopt;
      }
      options.patterns.push_back(pattern);
    } else if (arg == "--") {
      for (++i; i < argc; ++i) options.folders.emplace_back(argv[i]);
    } else if (arg.starts_with("-")) {
      std::fprintf(stderr, "tallyquin-report: неизвестный параметр %s\n%s", SafeUtf8(arg).c_str(),
                   kUsage);
      status = 2;
      return std::nullopt;
    } else {
      options.folders.push_back(arg);
    }
  }
  if (options.folders.empty() && options.patterns.empty()) options.folders.emplace_back(".");
  if (options.listPupils || options.listFolders) {
    if (options.open || !options.page.empty() || (options.listPupils && options.listFolders)) {
      std::fprintf(stderr,
                   "tallyquin-report: --list-pupils и --list-folders пишут только список\n%s",
                   kUsage);
      status = 2;
      return std::nullopt;
    }
    return options;
  }
  if (options.page.empty()) {
    if (options.folders.empty()) {
      std::fprintf(stderr, "tallyquin-report: с --class нужен и --out\n%s", kUsage);
      status = 2;
      return std::nullopt;
    }
    options.page = options.folders.front() + "/Итоги.html";
  }
  return options;
}

std::string TableNameFor(const std::string& page) {
  for (const char* ext : {".html", ".htm", ".HTML", ".HTM"}) {
    const size_t n = std::strlen(ext);
    if (page.size() > n && page.compare(page.size() - n, n, ext) == 0)
      return page.substr(0, page.size() - n) + ".csv";
  }
  return page + ".csv";
}

// The class of the command line: the folders named, or the folders the patterns match (the
// folders named among them).
ClassReport ReadOptionsClass(const Options& options) {
  if (options.patterns.empty()) return ReadClass(options.folders);
  std::vector<std::string> patterns = options.patterns;
  for (const std::string& folder : options.folders) patterns.push_back(folder);
  return ReadClassPatterns(patterns);
}

// Every folder of the class that could not be read, told on standard error.
void TellUnreadFolders(const ClassReport& report) {
  for (const Folder& f : report.folders)
    if (f.error != tq::FileError::None)
      std::fprintf(stderr, "tallyquin-report: папку %s не удалось прочитать: %s\n",
                   SafeUtf8(f.shown).c_str(), FileErrorText(f.error).c_str());
}

// The class as the report reads it, every folder it could not read told.
ClassReport ReadForList(const Options& options) {
  ClassReport report = ReadOptionsClass(options);
  TellUnreadFolders(report);
  return report;
}

// The folders that hold a pupil's card, once each in the class's order: what the worksheets of
// the pupils' own mistakes read, after the report's rules (links and strangers' folders left
// out).
int ListFolders(const Options& options) {
  const ClassReport report = ReadForList(options);
  std::vector<bool> held(report.folders.size(), false);
  for (const Pupil& p : report.pupils)
    for (const uint16_t f : p.folders) held[f] = true;
  for (size_t f = 0; f < report.folders.size(); ++f)
    if (held[f]) std::printf("%s\n", report.folders[f].shown.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The pupils of the folders, one a line, for the worksheets' names; status 0 even when there
// is none (a folder that could not be read is named on standard error).
int ListPupils(const Options& options) {
  const ClassReport report = ReadForList(options);
  const std::vector<Pupil>& pupils = report.pupils;
  for (size_t k = 0; k < pupils.size(); ++k) {
    const bool shared = (k > 0 && pupils[k - 1].name == pupils[k].name) ||
                        (k + 1 < pupils.size() && pupils[k + 1].name == pupils[k].name);
    std::string line = FromCore(pupils[k].name);
    if (shared) line += " (" + SafeUtf8(pupils[k].login) + ")";
    std::printf("%s\n", line.c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status =
          tq::AnswerHelpOrVersion(argc, argv, "tallyquin-report", std::string(kUsage) + kOptions))
    return *status;
  int status = 0;
  const std::optional<Options> options = ParseOptions(argc, argv, status);
  if (!options) return status;
  if (options->listPupils) return ListPupils(*options);
  if (options->listFolders) return ListFolders(*options);
  const std::string& page = options->page;
  const std::string table = TableNameFor(page);
  // The table is named after the page, in the page's folder.
  const std::string outFolder = tq::FolderOf(page);
  const std::string pageName = tq::NameOf(page), tableName = tq::NameOf(table);
  const std::string mistakesName = MistakesTableNameFor(tableName);
  for (const std::string& name : {pageName, tableName, mistakesName}) {
    if (tq::IsProgramFileName(name)) {
      std::fprintf(
          stderr,
          "tallyquin-report: итоги не пишутся в %s: это имя файла программы (карточки, настроек "
          "или замка папки)\n",
          SafeUtf8(outFolder + "/" + name).c_str());
      return 2;
    }
  }

  ClassReport report = ReadOptionsClass(*options);
  if (!options->patterns.empty()) {
    // The page goes where pupils cannot read it: never into a folder of the class. Only the
    // folders read count, each by its real path; a link a pupil made is never one of them.
    const std::string realOut = tq::RealPath(outFolder);
    for (const Folder& f : report.folders) {
      if (!realOut.empty() && tq::RealPath(f.shown) == realOut) {
        std::fprintf(stderr,
                     "tallyquin-report: итоги не пишутся в %s: это одна из папок класса, которые "
                     "читают ученики\n",
                     SafeUtf8(outFolder).c_str());
        return 1;
      }
    }
  }
  report.ownResults = options->ownResults;
  const auto mistakes = ReadMistakes(report);
  report.mistakes = &mistakes;
  TellUnreadFolders(report);
  tq::DiskFileSystem out(outFolder);
  std::string failed;
  const int32_t today = tq::Today();
  MarkFuture(report, today);
  const tq::FileError error = WriteReport(report, today, out, pageName, tableName, failed);
  if (error != tq::FileError::None) {
    std::fprintf(stderr, "tallyquin-report: итоги не записаны: %s: %s\n",
                 SafeUtf8(outFolder + "/" + failed).c_str(), FileErrorText(error).c_str());
    return 1;
  }
  // The wrong answers' table beside the class table, written whole as the other two are.
  tq::WholeFileWriter wrongTable(out, mistakesName);
  if (!wrongTable.Open() ||
      (WriteMistakesTable(report, mistakes, wrongTable), !wrongTable.Close()) ||
      !wrongTable.Commit()) {
    std::fprintf(stderr, "tallyquin-report: таблица ошибок не записана: %s: %s\n",
                 SafeUtf8(outFolder + "/" + mistakesName).c_str(),
                 FileErrorText(wrongTable.error()).c_str());
    return 1;
  }
  // Its name made durable as the other two are; it is in place whatever this gives.
  out.SyncFolder();
  std::printf("Итоги: %s, %s (учеников %zu, занятий %zu, странных карточек %zu)\n",
              SafeUtf8(page).c_str(), SafeUtf8(table).c_str(), report.pupils.size(),
              report.DrillCount(), report.StrangeCount());
  if (options->open)
    if (const int error = tq::OpenWithDesktop(page))
      std::fprintf(stderr, "tallyquin-report: страницу не удалось открыть (xdg-open: %s)\n",
                   std::strerror(error));
  return 0;
}
