// tq_grab_window OUT.png X Y WIDTH HEIGHT: grabs the part of the X screen where the program's
// window is mapped, saves it, and checks that the layout's colours are where a person sees
// them: the button faces, the orange display, the pink sign-in labels, the grey credit line
// and the dark line between settings and display. Exit status 1 when one is missing.

#include "form/layout.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <functional>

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
      {"grey text of Label5", ControlId::Label5, 0.01,
       [](QRgb p) { return Near(p, 128, 128, 128, 24); }},
      {"dark line Line1", ControlId::Line1, 0.9,
       [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }},
  };
  int failures = 0;
  for (const Check& c : checks) {
    const double share = Share(image, RectOf(c.id), c.passes);
    const bool ok = share >= c.share;
    std::printf("%s %s: %.0f%% of its pixels\n", ok ? "ok  " : "FAIL", c.what, share * 100);
    if (!ok) ++failures;
  }
  return failures ? 1 : 0;
}
