#pragma once
// The program's own look: Qt's Fusion style with its light palette, for the main window and its
// dialogs alike, whatever style, colours or dark theme the desktop asks Qt for. The window's
// colours, fonts and sizes are fixed and its texts are coloured for a light ground; the dialogs
// share the palette, so that every text keeps its contrast. The dialogs' font stays the
// desktop's.

namespace tq::desktop {

// Gives the application the fixed style and palette; once per QApplication, later calls do
// nothing. Best before the first widget is made.
void UseFixedLook();

}  // namespace tq::desktop
