// The reference the window benchmarks measure Tallyquin against: a bare Qt 6 Widgets program
// with the same fixed-size window and the same number and kinds of widgets, at the same places,
// with the same texts, colours and fonts, and no behaviour at all: the toolkit's floor. With
// --timer it also runs an empty 10 ms timer, the floor of a program that ticks like Tallyquin.
// With --dialogs N its start button shows the dialogs of a drill one after another, as plain
// Qt dialogs with the same texts and Qt's Russian buttons (a prompt and a verdict a problem,
// then the summary: N dialogs), and nothing between them.
//
// tq-bench-reference [--timer] [--exit-after-paint] [--exit-at-tick N] [--dialogs N]

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "bench/probe.h"
#include "drill/drill_run.h"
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
    // The program's default face for the controls without the large bold one.
    QFont face;
    face.setFamilies({QStringLiteral("DejaVu Sans Condensed")});
    face.setStyleHint(QFont::SansSerif);
    face.setPointSize(8);
    setFont(face);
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
      if (c.id == tq::ControlId::Command2) start_ = static_cast<QPushButton*>(w);
    }
    if (first) first->setFocus();
  }

  QPushButton& start() { return *start_; }

  // The drill's dialogs, one after another: a prompt and a verdict for each problem, then the
  // summary.
  void ShowDialogs(int problems) {
    for (int i = 0; i < problems; ++i) {
      AskAnswer();
      ShowMessage(QStringLiteral(" 1234, а не 0"));
    }
    ShowMessage(
        QStringLiteral("Вы решили 5 примеров\nза  1.2 секунд...\nПравильно решено 0  ( 0%)."));
  }

  // The program's prompt as the toolkit builds it: its text wrapped, the buttons beside it,
  // the field below, at least 360 pixels wide, put below the window.
  void AskAnswer() {
    QDialog prompt(this);
    prompt.setWindowTitle(QStringLiteral("Tallyquin"));
    auto* label = new QLabel(QStringLiteral("Введите ответ пжлста"), &prompt);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* edit = new QLineEdit(QStringLiteral("0"), &prompt);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         Qt::Vertical, &prompt);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, &prompt, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &prompt, &QDialog::reject);
    auto* grid = new QGridLayout(&prompt);
    grid->addWidget(label, 0, 0);
    grid->addWidget(buttons, 0, 1, Qt::AlignTop);
    grid->addWidget(edit, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    prompt.setMinimumWidth(360);
    edit->setFocus();
    prompt.adjustSize();
    prompt.move(pos() + QPoint(0, Px(tq::kPromptOffsetTwips)));
    edit->selectAll();
    prompt.exec();
  }

  void ShowMessage(const QString& text) {
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("zolv"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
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
      case ControlKind::Button: return new QPushButton(text, this);
      case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        if (c.border == tq::Border::Single) label->setFrameShape(QFrame::Box);
        if (c.alignment == tq::Alignment::Center) label->setAlignment(Qt::AlignCenter);
        if (c.alignment == tq::Alignment::Right) label->setAlignment(Qt::AlignRight);
        return label;
      }
      case ControlKind::CheckBox: return new QCheckBox(text, this);
      case ControlKind::Line: {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setLineWidth(tq::kLineThicknessPixels);
        return line;
      }
      case ControlKind::FileList:  // nothing to show, as in the program
      case ControlKind::Timer: return nullptr;
    }
    return nullptr;
  }

  bool exitAfterFirstPaint_;
  QPushButton* start_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tq::bench::ProbeOptions options;
  bool withTimer = false;
  if (!tq::bench::ParseProbeOptions(argc, argv, options, &withTimer)) return 2;

  ReferenceWindow window(options.exitAfterFirstPaint);
  window.move(0, 0);
  QTranslator russian;
  if (options.dialogs > 0) {
    // The same Russian buttons as the program's dialogs.
    if (russian.load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&russian);
    QObject::connect(&window.start(), &QPushButton::clicked, &window,
                     [&] { window.ShowDialogs(std::max(1, options.dialogs / 2)); });
    tq::bench::MeasureDialogWaits(window, window.start(), options.dialogs);
  }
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
