// tq_grab_window OUT.png X Y WIDTH HEIGHT: grabs the part of the X screen where the program's
// window is mapped, saves it, and checks that the layout's colours are where a person sees
// them: the button faces, the orange display, the pink sign-in labels, the credit line
// (its text at 4.5:1 at least) and the dark line between settings and display. Exit status 1
// when one is missing.

#include "form/layout.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using tq::ControlId;

struct Check {
  const char* what;
  ControlId id;
  double share;  // at least this share of the control's pixels must pass
  std::function<bool(QRgb)> passes;
};

bool Near(QRgb p, int r, int g, int b, int slack) {
  return std::abs(qRed(p) - r) <= slack && std::abs(qGreen(p) - g) <= slack &&
         std::abs(qBlue(p) - b) <= slack;
}

QRect RectOf(ControlId id) {
  const auto& c = tq::LayoutOf(id);
  if (c.kind == tq::ControlKind::Line)
    return QRect(static_cast<int>(c.left) / 15, static_cast<int>(c.top) / 15 - 2,
                 static_cast<int>(c.width) / 15, tq::kLineThicknessPixels);
  return QRect(static_cast<int>(c.left) / 15, static_cast<int>(c.top) / 15,
               static_cast<int>(c.width) / 15, static_cast<int>(c.height) / 15);
}

// The contrast ratio of two colours, as the accessibility guidelines define it.
double Luminance(QRgb p) {
  const auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
}
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The credit line's text against its background as grabbed: the background is the commonest
// colour of the label, the text its darkest pixel (a glyph's stem, drawn at full colour).
double CreditContrast(const QImage& image) {
  const QRect rect = RectOf(ControlId::Label5);
  std::map<QRgb, int> counts;
  QRgb darkest = qRgb(255, 255, 255);
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QRgb p = image.pixel(x, y) | 0xFF000000u;
      ++counts[p];
      if (Luminance(p) < Luminance(darkest)) darkest = p;
    }
  QRgb background = darkest;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) most = count, background = colour;
  return Contrast(background, darkest);
}

double Share(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& passes) {
  int hits = 0, all = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x, ++all)
      if (passes(image.pixel(x, y))) ++hits;
  return all ? static_cast<double>(hits) / all : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: tq_grab_window OUT.png X Y WIDTH HEIGHT\n");
    return 2;
  }
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  const QImage image = app.primaryScreen()
                           ->grabWindow(0, x, y, width, height)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  if (image.isNull() || !image.save(argv[1])) {
    std::fprintf(stderr, "could not grab or save the window\n");
    return 1;
  }
  if (image.size() != QSize(498, 219)) {
    std::fprintf(stderr, "the window is %dx%d pixels, not 498x219\n", image.width(),
                 image.height());
    return 1;
  }

  const Check checks[] = {
      {"yellow face of Command1", ControlId::Command1, 0.5,
       [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 90; }},
      {"green face of Command2", ControlId::Command2, 0.5,
       [](QRgb p) { return qGreen(p) > 200 && qRed(p) < 90 && qBlue(p) < 90; }},
      {"orange display Text8", ControlId::Text8, 0.8,
       [](QRgb p) { return Near(p, 255, 128, 0, 8); }},
      {"pink Label3", ControlId::Label3, 0.4, [](QRgb p) { return Near(p, 255, 192, 192, 8); }},
      {"pink Label4", ControlId::Label4, 0.5, [](QRgb p) { return Near(p, 255, 192, 192, 8); }},
      {"light grey Label5", ControlId::Label5, 0.5,
       [](QRgb p) { return Near(p, 224, 224, 224, 4); }},
      {"dark grey text of Label5", ControlId::Label5, 0.01,
       [](QRgb p) { return Near(p, 89, 89, 89, 24); }},
      {"dark line Line1", ControlId::Line1, 0.9,
       [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }},
  };
  int failures = 0;
  // Small text needs 4.5:1.
  const double credit = CreditContrast(image);
  std::printf("%s credit line's contrast: %.2f:1\n", credit >= 4.5 ? "ok  " : "FAIL", credit);
  if (credit < 4.5) ++failures;
  for (const Check& c : checks) {
    const double share = Share(image, RectOf(c.id), c.passes);
    const bool ok = share >= c.share;
    std::printf("%s %s: %.0f%% of its pixels\n", ok ? "ok  " : "FAIL", c.what, share * 100);
    if (!ok) ++failures;
  }
  return failures ? 1 : 0;
}
