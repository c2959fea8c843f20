#include "desktop/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tq::desktop {

bool InstallQtTranslation(QCoreApplication& app) {
  // Only the catalogue of Qt's base module: the widgets and dialogs the program uses are all
  // in it, and the catalogues of the other modules would only cost start-up time.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

}  // namespace tq::desktop
