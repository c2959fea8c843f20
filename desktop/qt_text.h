#pragma once
// The one crossing of texts between the core (Windows-1251 bytes) and Qt (QString). Line
// breaks cross too: the core breaks a message with a lone CR and keeps CR LF in the problem
// display; Qt breaks with LF.

#include <QString>
#include <string>

namespace tq::desktop {

QString QStringFromCp1251(const std::string& cp1251);
// A character without a Windows-1251 code becomes "?".
std::string Cp1251FromQString(const QString& text);

// CR LF and a lone CR become LF, for showing a text of several lines.
QString DisplayLines(const QString& text);
// LF becomes CR LF, as the core holds the lines of the problem display.
QString CoreLines(const QString& text);

}  // namespace tq::desktop
