#pragma once
// Qt's own Russian translation, so that the standard buttons of the dialogs and the fields'
// context menus read Russian like the rest of the window, whatever the system's locale. The
// program's own texts need none; they are Russian already.

class QCoreApplication;

namespace tq::desktop {

// Loads Qt's Russian catalogue from Qt's translations folder and installs it in `app`. False
// when it is not there (the Debian package qt6-translations-l10n missing): the standard
// buttons then keep Qt's English texts and nothing else changes.
bool InstallQtTranslation(QCoreApplication& app);

}  // namespace tq::desktop
