// tallyquin-report [--open] [--out FILE.html] FOLDER...: reads every pupil's card in the
// folders (the current folder when none is named) and writes the class report, a page and a
// table for a spreadsheet, into the first folder or beside FILE.html. The cards are only read.
// Exit status 0 when both files were written; 1, with one line on standard error, when not;
// 2 for a command line it does not take.

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "card/card_rows.h"
#include "report/class_report.h"
#include "report/report_page.h"
#include "report/report_table.h"
#include "report/report_text.h"
#include "report/whole_file.h"
#include "runtime/program_options.h"

extern char** environ;

namespace {

using namespace tq::report;

constexpr const char* kUsage = "usage: tallyquin-report [--open] [--out FILE.html] [FOLDER...]\n";
constexpr const char* kOptions =
    "Reads every pupil's card NAME.xls in the folders (the current folder when none is named)\n"
    "and writes the class report: a page Итоги.html and a table Итоги.csv into the first\n"
    "folder, or FILE.html and FILE.csv. The cards are only read.\n"
    "\n"
    "  --open           open the page in the desktop's browser when written\n"
    "  --out FILE.html  write the page to FILE.html and the table beside it\n"
    "  --help           print this text and exit\n"
    "  --version        print the version and exit\n";

int32_t Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return tq::DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string TablePathFor(const std::string& page) {
  for (const char* ext : {".html", ".htm", ".HTML", ".HTM"}) {
    const size_t n = std::strlen(ext);
    if (page.size() > n && page.compare(page.size() - n, n, ext) == 0)
      return page.substr(0, page.size() - n) + ".csv";
  }
  return page + ".csv";
}

// Opens the page in the desktop's browser, without waiting for it.
void OpenInBrowser(const std::string& page) {
  pid_t pid = 0;
  std::string path = page;
  char* argv[] = {const_cast<char*>("xdg-open"), path.data(), nullptr};
  const int result = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (result != 0)
    std::fprintf(stderr, "tallyquin-report: страницу не удалось открыть (xdg-open: %s)\n",
                 std::strerror(result));
}

// The error text of a file that could not be written.
std::string WriteError(const WholeFile& file) {
  return SafeUtf8(file.path()) + ": " + ErrorText(file.error());
}

}  // namespace

int main(int argc, char** argv) {
  // Large buffers (a card's bytes, a pupil's part of the page) straight from the system and
  // back to it when done, so that what the report holds at its peak is what it uses.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  if (const auto status =
          tq::AnswerHelpOrVersion(argc, argv, "tallyquin-report", std::string(kUsage) + kOptions))
    return *status;
  bool open = false;
  std::string page;
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--open") {
      open = true;
    } else if (arg == "--out" && i + 1 < argc) {
      page = argv[++i];
    } else if (arg == "--") {
      for (++i; i < argc; ++i) folders.emplace_back(argv[i]);
    } else if (arg.starts_with("-")) {
      std::fprintf(stderr, "tallyquin-report: неизвестный параметр %s\n%s", SafeUtf8(arg).c_str(),
                   kUsage);
      return 2;
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.empty()) folders.emplace_back(".");
  if (page.empty()) page = folders.front() + "/Итоги.html";
  const std::string table = TablePathFor(page);
  // The report never takes the place of a card or of the settings file.
  for (const std::string& out : {page, table}) {
    const std::string name = out.substr(out.rfind('/') + 1);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower.ends_with(".xls") || name == "zolv.cfg") {
      std::fprintf(stderr,
                   "tallyquin-report: итоги не пишутся в %s: это имя карточки или настроек\n",
                   SafeUtf8(out).c_str());
      return 2;
    }
  }

  const ClassReport report = ReadClass(folders);
  // Both at once, each on a thread of its own with its own helpers, so that writing one out
  // does not wait for the other; a file that cannot be made does not keep the other from being
  // written.
  WholeFile pageFile(page), tableFile(table);
  const bool pageOpen = pageFile.Open();
  const bool tableOpen = tableFile.Open();
  bool tableDone = false;
  std::thread tableWriter([&] {
    if (tableOpen) {
      WriteTable(report, tableFile);
      tableDone = tableFile.Commit();
    }
  });
  bool pageDone = false;
  if (pageOpen) {
    WritePage(report, Today(), pageFile);
    pageDone = pageFile.Commit();
  }
  tableWriter.join();
  const std::string pageError = pageDone ? "" : WriteError(pageFile);
  const std::string tableError = tableDone ? "" : WriteError(tableFile);
  if (!pageError.empty() || !tableError.empty()) {
    std::fprintf(stderr, "tallyquin-report: итоги не записаны: %s\n",
                 (pageError.empty() ? tableError : pageError).c_str());
    return 1;
  }
  std::printf("Итоги: %s, %s (учеников %zu, занятий %zu, странных карточек %zu)\n",
              SafeUtf8(page).c_str(), SafeUtf8(table).c_str(), report.pupils.size(),
              report.DrillCount(), report.strange.size());
  if (open) OpenInBrowser(page);
  // Done: the cards' rows go with the process, which hands all its memory back at once,
  // rather than block by block (a long class holds a hundred blocks or more).
  std::fflush(stdout);
  _exit(0);
}
