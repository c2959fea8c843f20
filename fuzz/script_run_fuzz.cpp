// Fuzz target: whole scripts run through the script driver in an empty working folder, as
// `tallyquin-script` runs them: every handler of the window, the dialogs, the settings file
// and the cards. Inputs are limited to short scripts with few timer ticks, so that each run
// stays quick. The run must end normally or with a script fault written as its last line, and
// a settings file it leaves must be whole.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "script/driver.h"
#include "script/script_line.h"

namespace {

using namespace tq;

constexpr size_t kMaxScript = 3000;
constexpr double kMaxTicks = 200;

// Scripts that would only make the run slow, not reach new code.
bool TooSlow(std::string_view script) {
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.rfind("tick ", 0) == 0) {
      const auto n = script::ReadScriptNumber(line.substr(5));
      if (n && *n > kMaxTicks) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterWorkFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  if (size > kMaxScript || TooSlow(script)) return -1;
  fuzz::ClearWorkFolder();

  std::istringstream in(script);
  std::ostringstream out;
  const int status = script::Driver(in, out).Run();
  const std::string transcript = out.str();

  FUZZ_CHECK(status == 0 || status == 2);
  FUZZ_CHECK(transcript.empty() || transcript.back() == '\n');
  if (status == 2) {
    const size_t last = transcript.rfind('\n', transcript.size() - 2);
    const size_t begin = last == std::string::npos ? 0 : last + 1;
    FUZZ_CHECK(transcript.compare(begin, 6, "error ") == 0);
  }
  if (fuzz::FileExists("zolv.cfg")) FUZZ_CHECK(fuzz::WholeSettingsFile(fuzz::ReadFile("zolv.cfg")));
  return 0;
}
