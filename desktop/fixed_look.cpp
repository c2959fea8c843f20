#include "desktop/fixed_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace tq::desktop {
namespace {

// Marks the QApplication that has the fixed look.
constexpr char kFixedLookProperty[] = "tqFixedLook";
// Selected text, white: 5.9:1 on this blue, where Fusion's lighter one gives 3.7:1.
constexpr QRgb kSelection = 0xFF24699A;

// The light palette Qt's Fusion style brings where no desktop theme gives one, in full: Qt
// derives the palette of a style from the theme's, so that Fusion under a dark theme is dark.
QPalette LightPalette() {
  const QColor window(239, 239, 239);
  const QColor dark = window.darker(150);
  const QColor mid = window.darker(130);
  const QColor shadow = dark.darker(135);
  QPalette palette(Qt::black, window, window.lighter(150), dark, mid, Qt::black, Qt::white);
  palette.setColor(QPalette::Midlight, mid.lighter(110));
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::Shadow, shadow);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  const QColor greyedText(190, 190, 190);
  for (const QPalette::ColorRole role :
       {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, greyedText);
  palette.setColor(QPalette::Disabled, QPalette::Base, window);
  palette.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
  palette.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor::fromRgb(kSelection));
  palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor::fromRgb(kSelection));
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
  QColor placeholder(Qt::black);
  placeholder.setAlpha(128);
  palette.setColor(QPalette::PlaceholderText, placeholder);
  // Every colour the program's own, the ones it leaves at Qt's defaults too: a role left open
  // would be taken from the theme's palette, now and whenever the desktop changes its theme.
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      if (r != QPalette::NoRole) palette.setBrush(g, r, palette.brush(g, r));
    }
  return palette;
}

}  // namespace

void UseFixedLook() {
  if (qApp->property(kFixedLookProperty).toBool()) return;
  qApp->setProperty(kFixedLookProperty, true);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));  // owned by the app
  QApplication::setPalette(LightPalette());
}

}  // namespace tq::desktop
