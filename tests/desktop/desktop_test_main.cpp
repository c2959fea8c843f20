// One QApplication for the whole run of the desktop tests, with Qt's Russian translation as
// the program loads it; listing the tests needs none.

#include "desktop/qt_translation.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  if (!tq::desktop::InstallQtTranslation(app)) {
    std::fprintf(stderr, "Qt's Russian translation is missing (qt6-translations-l10n)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
