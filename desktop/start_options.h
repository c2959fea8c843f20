#pragma once
// What the program settles before it makes its QApplication: --help and --version, printed
// without opening a window, a --message without its text, a start with no display to open the
// window on, which ends with one line instead of Qt's abort, and which of the session's
// displays Qt tries. Everything else on the command line is left to Qt.

#include <optional>
#include <string>

namespace tq::desktop {

// The exit status when the program ends here, before any window; nothing when it goes on.
std::optional<int> AnswerBeforeWindow(int argc, char** argv);

// The text of `--message TEXT` (UTF-8), which the program shows in its message box instead of
// opening its window: how a launcher tells on screen what it could not do. Nothing for any
// other command line.
std::optional<std::string> MessageToShow(int argc, char** argv);

// The Qt platforms to try, from the displays the session names: through X first where there is
// an X server (also in a Wayland session, its XWayland), natively on Wayland only where there is
// none, so that no X connection is tried (and no X failure printed) without one. Nothing when
// neither is named; a platform the user chose (QT_QPA_PLATFORM) is not asked about here.
std::optional<const char*> PlatformsFor(bool xDisplay, bool waylandDisplay);

}  // namespace tq::desktop
