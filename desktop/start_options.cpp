/*
 * Settles from the command line and the environment whether a start ends before any window. The
 * checks run in a fixed order and the first that applies gives the exit status: help or version, a
 * malformed --message, then a missing display. Nothing is kept between calls; the message text and
 * the platform list are worked out from the arguments alone.
 */
#include "desktop/start_options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/program_options.h"

namespace tq::desktop {
namespace {

constexpr std::string_view kHelp =
    "usage: tallyquin [--help] [--version] [--message TEXT]\n"
    "The arithmetic drill trainer's window. It keeps its settings file zolv.cfg and the\n"
    "pupils' results cards NAME.xls in the folder it is started in; one program runs per\n"
    "folder. The menu entry starts it through tallyquin-launch, in the pupil's folder.\n"
    "\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n"
    "  --message TEXT  show TEXT in the program's message box, not the window, and exit\n";

// A variable set to an empty text counts as not set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether Qt has a display to open the window on: an X or Wayland one, a platform chosen by
// name, or Qt's own -platform (or --platform) option.
bool HasDisplay(int argc, char** argv) {
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) return true;
  // Stops one short of the end, so a last "-platform" with no value after it does not count.
  for (int i = 1; i + 1 < argc; ++i)
    if (const std::string_view arg = argv[i]; arg == "-platform" || arg == "--platform")
      return true;
  return false;
}

}  // namespace

std::optional<int> AnswerBeforeWindow(int argc, char** argv) {
  if (const auto status = AnswerHelpOrVersion(argc, argv, "tallyquin", kHelp)) return status;
  // Status 2 marks wrong usage; it comes before the display check, so it is reported without a
  // display too.
  if (argc > 1 && std::string_view(argv[1]) == "--message" && argc != 3) {
    std::fprintf(stderr, "tallyquin: --message takes one text\n%.*s", int(kHelp.size()),
                 kHelp.data());
    return 2;
  }
  if (!HasDisplay(argc, argv)) {
    std::fputs(
        "tallyquin: no display to open the window on (none of DISPLAY, WAYLAND_DISPLAY, "
        "QT_QPA_PLATFORM is set)\n",
        stderr);
    return 1;
  }
  return std::nullopt;
}

std::optional<std::string> MessageToShow(int argc, char** argv) {
  // Testing argc first keeps argv[1] and argv[2] in range.
  if (argc == 3 && std::string_view(argv[1]) == "--message") return std::string(argv[2]);
  return std::nullopt;
}

std::optional<const char*> PlatformsFor(bool xDisplay, bool waylandDisplay) {
  // With both displays named, Qt tries xcb first, then wayland. The literals outlive the call.
  if (xDisplay) return "xcb;wayland";
  if (waylandDisplay) return "wayland";
  return std::nullopt;
}

}  // namespace tq::desktop
