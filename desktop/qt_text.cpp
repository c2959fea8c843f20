/*
 * Converts text between Windows-1251 and QString by way of UTF-8, and rewrites line breaks for
 * either side.
 */
#include "desktop/qt_text.h"

#include "runtime/codes.h"

namespace tq::desktop {

QString QStringFromCp1251(const std::string& cp1251) {
  return QString::fromStdString(Utf8FromCp1251(cp1251));
}

std::string Cp1251FromQString(const QString& text) { return Cp1251FromUtf8(text.toStdString()); }

QString DisplayLines(const QString& text) {
  QString lines = text;
  // Pairs go first; otherwise "a\r\nb" would become "a\n\nb", with an extra empty line.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QChar('\r'), QChar('\n'));
  return lines;
}

QString CoreLines(const QString& text) {
  // Reducing every break to LF first keeps an existing CR LF from becoming CR CR LF.
  QString lines = DisplayLines(text);
  lines.replace(QChar('\n'), QStringLiteral("\r\n"));
  return lines;
}

}  // namespace tq::desktop
