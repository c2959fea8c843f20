#include "desktop/main_widget.h"

#include "desktop/accessibility.h"
#include "desktop/controls.h"
#include "desktop/fixed_look.h"
#include "desktop/qt_text.h"
#include "desktop/twips.h"
#include "drill/spoken_words.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <utility>

namespace tq::desktop {
namespace {

constexpr int kDefaultFontPoints = 8;
// The greyed text of the disabled caption fields: still plainly disabled, and 5:1 against
// their grey ground, where the style's own grey gives 2:1.
constexpr QRgb kGreyedCaption = 0xFF666666;

QColor ColorOf(uint32_t bgr) {
  const Rgb rgb = RgbOf(bgr);
  return QColor(rgb.red, rgb.green, rgb.blue);
}

QFont LargeBoldFont() {
  QFont font(QString::fromUtf8(kLargeBoldFont.family.data(),
                               static_cast<qsizetype>(kLargeBoldFont.family.size())));
  // "MS Sans Serif" is rarely installed: let a sans-serif face with Cyrillic stand in.
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(kLargeBoldFont.points);
  font.setWeight(static_cast<QFont::Weight>(kLargeBoldFont.weight));
  font.setItalic(kLargeBoldFont.italic);
  font.setUnderline(kLargeBoldFont.underline);
  return font;
}

// Not every platform style draws a button in its palette's colour: a style sheet paints the
// face flat in it, a little darker while pressed.
QString FaceStyleSheet(const QColor& face) {
  return QStringLiteral(
             "QPushButton { background-color: %1; color: black; border: 1px solid #6f6f6f;"
             " border-radius: 2px; padding: 2px; }"
             "QPushButton:focus { border: 2px solid #303030; }"
             "QPushButton:pressed { background-color: %2; }"
             "QPushButton:disabled { color: #808080; }")
      .arg(face.name(), face.darker(125).name());
}

Qt::Alignment HorizontalOf(Alignment alignment) {
  switch (alignment) {
    case Alignment::Center: return Qt::AlignHCenter;
    case Alignment::Right: return Qt::AlignRight;
    case Alignment::Left: break;
  }
  return Qt::AlignLeft;
}

bool HasClickHandler(ControlId id) {
  for (const EventBinding& binding : kEventTable)
    if (binding.control == id && binding.event == EventKind::Click) return true;
  return false;
}

// Counts nested showing of the Form's changes, so that the Qt signals they raise are not taken
// for the pupil's own actions.
class Mirroring {
 public:
  explicit Mirroring(int& depth) : depth_(depth) { ++depth_; }
  ~Mirroring() { --depth_; }

 private:
  int& depth_;
};

}  // namespace

MainWidget::MainWidget(Window& window)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      window_(window),
      twipsPerPixel_(TwipsPerPixel(screen()->logicalDotsPerInch())) {
  UseFixedLook();  // the same look on every desktop, before the controls are styled
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  InstallAccessibleInterfaces();
  BuildControls();
  PlaceControls();
  ShowForm();
  window_.form().SetObserver(this);
  connect(qApp, &QApplication::focusChanged, this, &MainWidget::AppFocusChanged);
  // The name labels take no focus, so the key works wherever the focus is; a disabled label
  // refuses it as it refuses a click.
  auto* signIn = new QShortcut(QKeySequence(kSignInKey), this);
  signIn->setAutoRepeat(false);
  connect(signIn, &QShortcut::activated, this, [this] {
    if (auto* label = qobject_cast<ClickLabel*>(control(ControlId::Label4))) label->Press();
  });
}

MainWidget::~MainWidget() {
  // The QWidget destructor still hides the window, which moves the application's focus; by
  // then this is no MainWidget any more, so nothing may call back into it.
  disconnect(qApp, nullptr, this, nullptr);
  window_.form().SetObserver(nullptr);
}

void MainWidget::BuildControls() {
  // The window's default font, for every control without the large bold one.
  // The narrow face the captions were laid out for is rarely installed; a condensed sans-serif
  // with Cyrillic keeps "Кол-во примеров" inside its field, where the plain one is cut short.
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans Condensed")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(kDefaultFontPoints);
  setFont(font);

  for (const ControlLayout& c : kLayout) {
    QWidget* widget = MakeControl(c);
    if (!widget) continue;
    StyleControl(*widget, c);
    controls_[static_cast<size_t>(c.id)] = widget;
  }
  ChainTabOrder();
  focusFrame_ = new FocusFrame(this);  // made last, so it lies over every control
}

QWidget* MainWidget::MakeControl(const ControlLayout& c) {
  QWidget* widget = nullptr;
  const ControlId id = c.id;
  switch (c.kind) {
    case ControlKind::TextField:
      if (c.multiLine) {
        auto* edit = new QPlainTextEdit(this);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setTabChangesFocus(true);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, id, edit] {
          if (mirroring_) return;
          problem_.clear();
          edit->setAccessibleDescription({});
          window_.form().PupilTypes(id, Cp1251FromQString(CoreLines(edit->toPlainText())));
        });
        widget = edit;
      } else {
        auto* edit = new QLineEdit(this);
        edit->setAlignment(HorizontalOf(c.alignment) | Qt::AlignVCenter);
        edit->setFrame(c.border == Border::Single);
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
          window_.form().PupilTypes(id, Cp1251FromQString(text));
        });
        widget = edit;
      }
      break;
    case ControlKind::Button: {
      auto* button = new QPushButton(this);
      button->setAutoDefault(false);  // Enter and Escape press no button
      button->setDefault(false);
      if (c.background) button->setStyleSheet(FaceStyleSheet(ColorOf(*c.background)));
      connect(button, &QPushButton::clicked, this, [this, id] { Clicked(id); });
      widget = button;
      break;
    }
    case ControlKind::Label: {
      auto* label = new ClickLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(HorizontalOf(c.alignment) | Qt::AlignVCenter);
      if (c.border == Border::Single) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
      }
      label->SetPressable(HasClickHandler(id));
      connect(label, &ClickLabel::clicked, this, [this, id] { Clicked(id); });
      widget = label;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new CoreCheckBox(this);
      connect(box, &CoreCheckBox::clicked, this, [this, id] { Clicked(id); });
      widget = box;
      break;
    }
    case ControlKind::Line: widget = new LineWidget(this); break;
    case ControlKind::FileList:  // counts files through the services; nothing to show
    case ControlKind::Timer:     // the host's QTimer
      break;
  }
  return widget;
}

void MainWidget::StyleControl(QWidget& widget, const ControlLayout& c) {
  const ControlId id = c.id;
  widget.setObjectName(QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())));
  // The core decides where the focus goes. A button or box takes it through its click,
  // after the mouse is released, never by the press itself; fields take it on a press.
  if (!IsFocusable(id))
    widget.setFocusPolicy(Qt::NoFocus);
  else if (c.kind == ControlKind::TextField)
    widget.setFocusPolicy(Qt::StrongFocus);
  else
    widget.setFocusPolicy(Qt::TabFocus);

  QPalette palette = widget.palette();
  if (c.background) {
    const QColor color = ColorOf(*c.background);
    if (c.kind == ControlKind::Button) {
      palette.setColor(QPalette::Button, color);  // the style sheet draws it flat
    } else if (c.kind == ControlKind::TextField) {
      palette.setColor(QPalette::Base, color);
    } else {
      palette.setColor(QPalette::Window, color);
      widget.setAutoFillBackground(true);
    }
  }
  if (c.foreground) {
    palette.setColor(c.kind == ControlKind::TextField ? QPalette::Text : QPalette::WindowText,
                     ColorOf(*c.foreground));
  }
  if (c.kind == ControlKind::TextField && !c.enabled)
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgb(kGreyedCaption));
  widget.setPalette(palette);
  DescribeControl(&widget, id);
  if (c.largeBoldFont) widget.setFont(LargeBoldFont());
  widget.setVisible(c.visible);
}

void MainWidget::ChainTabOrder() {
  // Qt's own chain, used when it must move the focus itself, follows the tab numbers too.
  QWidget* previous = nullptr;
  for (const ControlLayout& c : kLayout) {
    QWidget* widget = control(c.id);
    if (!widget || !IsFocusable(c.id)) continue;
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }
}

void MainWidget::PlaceControls() {
  setFixedSize(NearestPixel(kClientWidth, twipsPerPixel_),
               NearestPixel(kClientHeight, twipsPerPixel_));
  for (const ControlLayout& c : kLayout) {
    QWidget* widget = control(c.id);
    if (!widget) continue;
    const PixelRect r = c.kind == ControlKind::Line ? LineBandOf(c, twipsPerPixel_)
                                                    : PixelRectOf(c, twipsPerPixel_);
    widget->setGeometry(r.x, r.y, r.width, r.height);
  }
}

void MainWidget::ShowForm() {
  Mirroring mirroring(mirroring_);
  const Form& form = window_.form();
  for (const ControlLayout& c : kLayout) {
    QWidget* widget = control(c.id);
    if (!widget) continue;
    if (c.kind == ControlKind::CheckBox) {
      ShowValue(c.id);
    }
    ShowText(c.id);
    widget->setEnabled(form.Enabled(c.id));
  }
}

void MainWidget::ShowText(ControlId id) {
  Mirroring mirroring(mirroring_);
  const QString text = QStringFromCp1251(window_.form().Text(id));
  QWidget* widget = control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
    edit->setCursorPosition(0);  // the start of a text that does not fit stays in sight
  } else if (auto* display = qobject_cast<QPlainTextEdit*>(widget)) {
    display->setPlainText(DisplayLines(text));
    problem_ = window_.form().Text(id);
    // A screen reader says the problem in words, not as a row of symbols.
    display->setAccessibleDescription(QStringFromCp1251(ProblemInWords(problem_)));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  }
}

void MainWidget::ShowValue(ControlId id) {
  Mirroring mirroring(mirroring_);
  if (auto* box = qobject_cast<CoreCheckBox*>(control(id)))
    box->ShowValue(window_.form().Value(id));
}

void MainWidget::ShowFocus(ControlId id) {
  Mirroring mirroring(mirroring_);
  QWidget* widget = control(id);
  if (!widget) return;
  const bool byTab = focusReason_ == Qt::TabFocusReason || focusReason_ == Qt::BacktabFocusReason;
  widget->setFocus(focusReason_);
  // A line edit selects its whole text itself when Tab brings the focus; the display does not.
  if (auto* display = qobject_cast<QPlainTextEdit*>(widget); display && byTab) display->selectAll();
}

AskedProblem MainWidget::ShownProblem() const {
  return {DisplayLines(QStringFromCp1251(problem_)), QStringFromCp1251(ProblemInWords(problem_)),
          control(ControlId::Text8)->font()};
}

std::optional<ControlId> MainWidget::ControlOf(const QWidget* widget) const {
  for (; widget && widget != this; widget = widget->parentWidget()) {
    for (const ControlLayout& c : kLayout)
      if (control(c.id) == widget) return c.id;
  }
  return std::nullopt;
}

QPoint MainWidget::ScreenOrigin() const { return screen()->geometry().topLeft(); }

void MainWidget::ReportPlace() {
  Form& form = window_.form();
  const QRect frame = frameGeometry();
  const QPoint at = frame.topLeft() - ScreenOrigin();
  const QSize screenSize = screen()->geometry().size();
  form.HostMoved(ToTwips(at.x()), ToTwips(at.y()));
  form.HostSized(ToTwips(frame.width()), ToTwips(frame.height()));
  form.HostScreen(ToTwips(screenSize.width()), ToTwips(screenSize.height()));
  emit placeReported();
}

void MainWidget::ReportFrameSize() {
  const QSize frame = frameGeometry().size();
  window_.form().HostSized(ToTwips(frame.width()), ToTwips(frame.height()));
}

// The pupil's actions.

void MainWidget::Clicked(ControlId id) {
  window_.Click(id);
  // The core toggles a check box without telling anyone; show what it decided.
  if (LayoutOf(id).kind == ControlKind::CheckBox) ShowValue(id);
}

void MainWidget::AppFocusChanged(QWidget* old, QWidget* now) {
  // Only moves inside the window count: not the window losing or regaining the focus, and not
  // a dialog opening or closing.
  if (now && now->window() == this) {
    const auto to = ControlOf(now);
    focusFrame_->Follow(to ? control(*to) : nullptr);
  }
  if (mirroring_ || !old || !now || old->window() != this || now->window() != this) return;
  const auto id = ControlOf(now);
  if (!id) return;
  if (!window_.FocusTo(*id)) ShowFocus(window_.form().Focus());
}

bool MainWidget::focusNextPrevChild(bool next) {
  // Qt moving the focus off a control the core is disabling: let it, the core follows.
  if (mirroring_) return QWidget::focusNextPrevChild(next);
  focusReason_ = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  if (next)
    window_.Tab();
  else
    window_.BackTab();
  focusReason_ = Qt::OtherFocusReason;
  return true;
}

// What the handlers change.

void MainWidget::TextSet(ControlId id, const std::string&) { ShowText(id); }

void MainWidget::CaptionSet(ControlId id, const std::string&) { ShowText(id); }

void MainWidget::ValueSet(ControlId id, int16_t) { ShowValue(id); }

void MainWidget::EnabledChanged(ControlId id, bool enabled) {
  Mirroring mirroring(mirroring_);
  if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

void MainWidget::FocusChanged(ControlId id) { ShowFocus(id); }

void MainWidget::Moved(float left, float top) {
  Mirroring mirroring(mirroring_);
  const QPoint origin = ScreenOrigin();
  const QPoint now = frameGeometry().topLeft() - origin;
  // Whole pixels, rounded in the direction of the move: a step of a fraction of a pixel still
  // moves the window one pixel nearer its limit, so the keeper always brings it home.
  const QPoint to(PixelToward(left, now.x(), twipsPerPixel_),
                  PixelToward(top, now.y(), twipsPerPixel_));
  if (to != now) move(origin + to);
  window_.form().HostMoved(ToTwips(to.x()), ToTwips(to.y()));
}

// Window events.

void MainWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  // Queued, so that it comes once the whole window, children included, has been drawn.
  QMetaObject::invokeMethod(this, &MainWidget::firstPainted, Qt::QueuedConnection);
  QMetaObject::invokeMethod(this, &MainWidget::WarmGlyphs, Qt::QueuedConnection);
}

void MainWidget::WarmGlyphs() {
  // Rendering a face's glyphs the first time is the dearest part of showing the first problem
  // and the first dialog, which use faces the window itself has not drawn: the display's
  // large face and the dialogs' own. Drawn once off the screen while the pupil looks at the
  // new window, they are ready when the pupil presses the start button or signs in.
  const std::pair<QFont, QString> faces[] = {
      {control(ControlId::Text8)->font(), QStringLiteral("0123456789+-*/=. ")},
      {QApplication::font(),
       QStringLiteral("0123456789 .,:;!?()%-\"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                      "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")},
  };
  for (const auto& [font, characters] : faces) {
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(characters) + 8, metrics.height() + 8,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 4 + metrics.ascent()), characters);
  }
}

void MainWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!watching_ && windowHandle()) {
    watching_ = true;
    connect(windowHandle(), &QWindow::screenChanged, this, &MainWidget::ScreenChanged);
    WatchScreen(windowHandle()->screen());
  }
  ReportPlace();
}

void MainWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  ReportPlace();
}

void MainWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ReportPlace();
}

void MainWidget::WatchScreen(QScreen* screen) {
  disconnect(screenGeometry_);
  disconnect(screenDpi_);
  if (!screen) return;
  screenGeometry_ = connect(screen, &QScreen::geometryChanged, this, &MainWidget::ScreenChanged);
  screenDpi_ =
      connect(screen, &QScreen::logicalDotsPerInchChanged, this, &MainWidget::ScreenChanged);
}

void MainWidget::ScreenChanged() {
  if (windowHandle()) WatchScreen(windowHandle()->screen());
  const double twipsPerPixel = TwipsPerPixel(screen()->logicalDotsPerInch());
  if (twipsPerPixel != twipsPerPixel_) {
    twipsPerPixel_ = twipsPerPixel;
    PlaceControls();
  }
  ReportPlace();
}

}  // namespace tq::desktop
