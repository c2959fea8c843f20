// tallyquin-script [SCRIPT]: runs a script against the program's window code and writes the
// transcript to standard output. Like the program, it runs only once per working folder: while
// another tallyquin or tallyquin-script has the folder, it writes the line
// `busy "Программа уже открыта в этой папке."`, runs nothing and ends with status 3.
#include <fstream>
#include <iostream>

#include "runtime/codes.h"
#include "runtime/folder_lock.h"
#include "script/driver.h"
#include "script/script_line.h"

namespace {
constexpr int kFolderBusyStatus = 3;
}

int main(int argc, char** argv) {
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
