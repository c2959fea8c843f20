// tallyquin-script [SCRIPT]: runs a script against the program's window code and writes the
// transcript to standard output. Like the program, it runs only once per working folder: while
// another tallyquin or tallyquin-script has the folder, it writes the line
// `busy "Программа уже открыта в этой папке."`, runs nothing and ends with status 3.
#include <fstream>
#include <iostream>

#include "runtime/codes.h"
#include "runtime/folder_lock.h"
#include "runtime/program_options.h"
#include "script/driver.h"
#include "script/script_line.h"

namespace {
constexpr int kFolderBusyStatus = 3;
constexpr char kHelp[] =
    "usage: tallyquin-script [SCRIPT]\n"
    "Runs a script (standard input when no SCRIPT is named) against the program's window code\n"
    "in the current folder and writes the transcript to standard output. Exit status 0 when\n"
    "the script ran to its end, 2 for a script fault, 3 when the folder is busy.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
  if (const auto status = tq::AnswerHelpOrVersion(argc, argv, "tallyquin-script", kHelp))
    return *status;
  if (argc > 2) {
    std::cerr << "usage: tallyquin-script [SCRIPT]\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  // Held until the process ends; the kernel drops it however the process ends.
  const tq::FolderLock folderLock;
  if (folderLock.state() == tq::FolderLock::State::HeldElsewhere) {
    std::cout << "busy " << tq::script::Quoted(tq::Cp1251(tq::kAlreadyOpenText)) << std::endl;
    return kFolderBusyStatus;
  }
  if (argc == 2) {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::cout << "error cannot read " << argv[1] << '\n';
      return 2;
    }
    return tq::script::Driver(file, std::cout).Run();
  }
  return tq::script::Driver(std::cin, std::cout).Run();
}
