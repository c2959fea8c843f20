// Fuzz target: the settings file loader. Arbitrary bytes stand in "zolv.cfg" and the program
// starts in that folder, as the script driver starts it: the window must open (the state is
// printed, the run ends normally). A save right after must leave the file whole: the old bytes,
// or two lines of which the first holds six bytes and no line break.

#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "script/driver.h"

namespace {

using namespace tq;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::ClearWorkFolder();
  fuzz::WriteFile("zolv.cfg", bytes);

  // Open and show the state; save what was loaded (the click takes the focus from Text5, whose
  // limit then runs, so Text5 first gets a value within it); open the saved file again.
  std::istringstream in("state\ntype Text5 1\nclick Command1\nrestart\nstate\n");
  std::ostringstream out;
  const int status = script::Driver(in, out).Run();
  const std::string transcript = out.str();
  FUZZ_CHECK(status == 0);
  FUZZ_CHECK(transcript.find("\nend\n") != std::string::npos);

  const std::string after = fuzz::ReadFile("zolv.cfg");
  FUZZ_CHECK(after == bytes || fuzz::WholeSettingsFile(after));
  return 0;
}
