// tallyquin: the arithmetic drill trainer's window. It keeps its settings file and the pupils'
// cards in the current folder and takes no command-line options.

#include "desktop/desktop_host.h"
#include "desktop/qt_translation.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tq::desktop::InstallQtTranslation(app);  // without it the standard buttons stay English
  tq::desktop::DesktopHost host;
  host.Show();
  return app.exec();
}
