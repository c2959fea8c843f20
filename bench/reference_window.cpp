// The reference the window benchmarks measure Tallyquin against: a bare Qt 6 Widgets program
// with the same fixed-size window and the same number and kinds of widgets, at the same places,
// with the same texts, colours and fonts, and no behaviour at all: the toolkit's floor. With
// --timer it also runs an empty 10 ms timer, the floor of a program that ticks like Tallyquin.
//
// tq-bench-reference [--timer] [--exit-after-paint] [--exit-at-tick N]

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "bench/probe.h"
#include "form/layout.h"
#include "runtime/services.h"

namespace {

using tq::ControlKind;

constexpr int kTwipsPerPixel = 15;
int Px(float twips) { return static_cast<int>(twips) / kTwipsPerPixel; }

QColor ColorOf(uint32_t bgr) {
  const tq::Rgb rgb = tq::RgbOf(bgr);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

class ReferenceWindow final : public QWidget {
 public:
  explicit ReferenceWindow(bool exitAfterFirstPaint) : exitAfterFirstPaint_(exitAfterFirstPaint) {
    setWindowTitle(QString::fromUtf8(tq::kProgramTitle));
    setFixedSize(Px(tq::kClientWidth), Px(tq::kClientHeight));
    QFont large(QString::fromUtf8(tq::kLargeBoldFont.family.data(),
                                  static_cast<qsizetype>(tq::kLargeBoldFont.family.size())),
                tq::kLargeBoldFont.points, tq::kLargeBoldFont.weight);
    large.setStyleHint(QFont::SansSerif);
    QWidget* first = nullptr;
    for (const tq::ControlLayout& c : tq::kLayout) {
      QWidget* w = Make(c);
      if (!w) continue;
      w->setGeometry(Px(c.left), Px(c.top), Px(c.width), std::max(1, Px(c.height)));
      w->setEnabled(c.enabled);
      if (!c.visible) w->hide();
      if (c.largeBoldFont) w->setFont(large);
      if (c.background || c.foreground) {
        QPalette palette = w->palette();
        if (c.background) {
          palette.setColor(QPalette::Window, ColorOf(*c.background));
          palette.setColor(QPalette::Base, ColorOf(*c.background));
          palette.setColor(QPalette::Button, ColorOf(*c.background));
          w->setAutoFillBackground(true);
        }
        if (c.foreground) palette.setColor(QPalette::WindowText, ColorOf(*c.foreground));
        w->setPalette(palette);
      }
      if (!first && c.id == tq::ControlId::Text5) first = w;
    }
    if (first) first->setFocus();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (exitAfterFirstPaint_) tq::bench::ExitSoon();
  }

 private:
  QWidget* Make(const tq::ControlLayout& c) {
    const QString text = QString::fromUtf8(c.text.data(), c.text.size());
    switch (c.kind) {
      case ControlKind::TextField: {
        if (c.multiLine) return new QPlainTextEdit(text, this);
        auto* edit = new QLineEdit(text, this);
        if (c.alignment == tq::Alignment::Center) edit->setAlignment(Qt::AlignCenter);
        return edit;
      }
      case ControlKind::Button:
        return new QPushButton(text, this);
      case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        if (c.border == tq::Border::Single) label->setFrameShape(QFrame::Box);
        if (c.alignment == tq::Alignment::Center) label->setAlignment(Qt::AlignCenter);
        if (c.alignment == tq::Alignment::Right) label->setAlignment(Qt::AlignRight);
        return label;
      }
      case ControlKind::CheckBox:
        return new QCheckBox(text, this);
      case ControlKind::Line: {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setLineWidth(tq::kLineThicknessPixels);
        return line;
      }
      case ControlKind::FileList:  // nothing to show, as in the program
      case ControlKind::Timer:
        return nullptr;
    }
    return nullptr;
  }

  bool exitAfterFirstPaint_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tq::bench::ProbeOptions options;
  bool withTimer = false;
  if (!tq::bench::ParseProbeOptions(argc, argv, options, &withTimer)) return 2;

  ReferenceWindow window(options.exitAfterFirstPaint);
  window.move(0, 0);
  QTimer timer;
  if (withTimer) {
    QObject::connect(&timer, &QTimer::timeout, [] {});
    timer.setTimerType(Qt::PreciseTimer);  // the program's timer is a precise one too
    timer.start(tq::kTimerIntervalMs);
    if (options.exitAtTick >= 0) tq::bench::ExitAtTick(timer, options.exitAtTick);
  }
  window.show();
  // Active, as a window manager makes a new window: the focused field's cursor then blinks,
  // as it does in the program.
  window.activateWindow();
  return app.exec();
}
