// tallyquin-script [SCRIPT]: runs a script against the program's window code and writes the
// transcript to standard output.
#include <fstream>
#include <iostream>

#include "script/driver.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: tallyquin-script [SCRIPT]\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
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
