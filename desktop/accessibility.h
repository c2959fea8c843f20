#pragma once
// What a screen reader learns of the main window: the accessible name and description of each
// control, the window as a frame, and the sign-in labels as labels with a press action. The
// press runs through the same route as a click, so the window core decides what it does.

#include "form/layout.h"

#include <Qt>

class QString;
class QWidget;

namespace tq::desktop {

// The key that signs in, as a click on "Вы:" or on the name does.
inline constexpr Qt::Key kSignInKey = Qt::Key_F2;

// Installs the accessible interfaces of the main window, the sign-in labels and the edit fields,
// and the filter of what is told to a screen reader; once a process, before the first one asks.
void InstallAccessibleInterfaces();

// Makes a dialog heard as `words` alone: a window named and described by them, not an alert
// that a screen reader announces by its role and title ("zolv") before its text. The title bar
// still shows the title.
void SpeakWindowAs(QWidget* window, const QString& words);

// Gives the control's widget its accessible name and description (none where the widget's own
// text serves as its name, as on the buttons).
void DescribeControl(QWidget* widget, ControlId id);

}  // namespace tq::desktop
