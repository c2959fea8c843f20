#pragma once
// What the program settles before it makes its QApplication: --help and --version, printed
// without opening a window, and a start with no display to open the window on, which ends
// with one line instead of Qt's abort. Everything else on the command line is left to Qt.

#include <optional>

namespace tq::desktop {

// The exit status when the program ends here, before any window; nothing when it goes on.
std::optional<int> AnswerBeforeWindow(int argc, char** argv);

}  // namespace tq::desktop
