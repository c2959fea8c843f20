#include "desktop/accessibility.h"

#include "desktop/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace tq::desktop {
namespace {

QString Utf(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The window: a frame with the caption as its name, not the filler a bare top-level widget is.
class WindowAccessible final : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

// A sign-in label (a label with a click handler): a label named by what it shows (the name changes
// at sign-in) with one action, press, which a disabled label refuses as it refuses a click.
class SignInLabelAccessible final : public QAccessibleWidget {
 public:
  explicit SignInLabelAccessible(ClickLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText), label_(label) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return label_->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action != pressAction()) return {};
    return {QKeySequence(kSignInKey).toString(QKeySequence::NativeText)};
  }
  void doAction(const QString& action) override {
    // Queued: the press may open a modal dialog, and the screen reader's call must be
    // answered before that dialog's wait begins.
    if (action == pressAction())
      QMetaObject::invokeMethod(label_, &ClickLabel::Press, Qt::QueuedConnection);
  }

 private:
  ClickLabel* label_;
};

// An edit field. Its text is one run of attributes from its first character to its last, not the
// empty run at each offset that the toolkit's own interface answers: a screen reader takes the
// field's line from those runs, and with empty runs presents a focused field without its value
// ("Кол-во знаков text. selected." for a field that holds "2"). The rest is what an edit field
// offers: its text, caret, selection and editing, as the field itself does them.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText), edit_(edit) {
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    QString str;
    if (t == QAccessible::Value && edit_->echoMode() == QLineEdit::Normal) str = edit_->text();
    if (str.isEmpty()) str = QAccessibleWidget::text(t);
    if (str.isEmpty() && t == QAccessible::Description) str = edit_->placeholderText();
    return str;
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    QString value = text;
    int pos = 0;
    if (edit_->validator() && edit_->validator()->validate(value, pos) != QValidator::Acceptable)
      return;
    edit_->setText(value);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !edit_->isReadOnly();
    state.readOnly = edit_->isReadOnly();
    state.passwordEdit = edit_->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
  }

  // Text.
  QString text(int start, int end) const override {
    if (edit_->echoMode() != QLineEdit::Normal) return {};
    return edit_->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(edit_->text().size()); }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    if (Hidden(start, end)) return {};
    return QAccessibleTextInterface::textBeforeOffset(Caret(offset), type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    if (Hidden(start, end)) return {};
    return QAccessibleTextInterface::textAfterOffset(Caret(offset), type, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    if (Hidden(start, end)) return {};
    return QAccessibleTextInterface::textAtOffset(Caret(offset), type, start, end);
  }
  QString attributes(int offset, int* start, int* end) const override {
    // One run over the whole text; an offset past it (the caret at the end) gets an empty run.
    const int count = characterCount();
    if (offset >= 0 && offset < count) {
      *start = 0;
      *end = count;
    } else {
      *start = *end = offset;
    }
    return {};
  }

  // Caret and selection.
  int cursorPosition() const override { return edit_->cursorPosition(); }
  void setCursorPosition(int position) override { edit_->setCursorPosition(position); }
  int selectionCount() const override { return edit_->hasSelectedText() ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !edit_->hasSelectedText()) return;
    *start = edit_->selectionStart();
    *end = *start + static_cast<int>(edit_->selectedText().size());
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) edit_->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) edit_->setSelection(start, end - start);
  }
  void scrollToSubstring(int start, int end) override {
    edit_->setCursorPosition(end);
    edit_->setCursorPosition(start);
  }

  // Geometry, in screen coordinates.
  int offsetAtPoint(const QPoint& point) const override {
    return edit_->cursorPositionAt(edit_->mapFromGlobal(point));
  }
  QRect characterRect(int offset) const override {
    const QString ch = text(offset, offset + 1);
    if (ch.isEmpty()) return {};
    // The field tells the caret position nearest a point, not the point of a position: the
    // character's middle is the first x whose nearest position lies past it.
    const int y = edit_->height() / 2;
    int low = 0, high = edit_->width();
    while (low < high) {
      const int mid = (low + high) / 2;
      if (edit_->cursorPositionAt(QPoint(mid, y)) > offset)
        high = mid;
      else
        low = mid + 1;
    }
    const QFontMetrics metrics(edit_->font());
    const int width = metrics.horizontalAdvance(ch);
    QRect rect(low - width / 2, (edit_->height() - metrics.height()) / 2, width, metrics.height());
    rect.moveTo(edit_->mapToGlobal(rect.topLeft()));
    return rect;
  }

  // Editing.
  void deleteText(int start, int end) override {
    edit_->setText(edit_->text().remove(start, end - start));
  }
  void insertText(int offset, const QString& text) override {
    edit_->setText(edit_->text().insert(offset, text));
  }
  void replaceText(int start, int end, const QString& text) override {
    edit_->setText(edit_->text().replace(start, end - start, text));
  }

 private:
  // A hidden text (a password field) has no parts to tell.
  bool Hidden(int* start, int* end) const {
    if (edit_->echoMode() == QLineEdit::Normal) return false;
    *start = *end = -1;
    return true;
  }
  // -2 stands for the caret.
  int Caret(int offset) const { return offset == -2 ? cursorPosition() : offset; }

  QLineEdit* edit_;
};

// The property that marks a window spoken as words of its own (SpeakWindowAs).
constexpr const char* kSpokenProperty = "tqSpokenAs";

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (auto* widget = qobject_cast<QWidget*>(object);
      widget && widget->isWindow() && widget->property(kSpokenProperty).toBool())
    return new WindowAccessible(widget);
  if (className == QLatin1StringView(ClickLabel::staticMetaObject.className())) {
    if (auto* label = qobject_cast<ClickLabel*>(object); label && label->pressable())
      return new SignInLabelAccessible(label);
  } else if (className == QLatin1StringView("QLineEdit")) {
    // A spin box's inner field is read through the spin box.
    if (auto* edit = qobject_cast<QLineEdit*>(object);
        edit && edit->objectName() != QLatin1StringView("qt_spinbox_lineedit"))
      return new LineEditAccessible(edit);
  } else if (className == QLatin1StringView("tq::desktop::MainWidget")) {
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
      return new WindowAccessible(widget);
  }
  return nullptr;
}

// The widget whose focus was last told to the screen reader.
QPointer<QObject> told_focus;

// Passes an event on to the screen reader, but for a change of selection in an edit field whose
// focus the reader has not been told: the selection a field makes of its text as it takes the
// focus by Tab, which the toolkit tells before the focus itself, or the answer prompt's as it
// opens. A reader says such a selection at once ("4 selected") and again with the field it
// presents on the focus ("Кол-во пар text. 4 selected."), reading the selection then anew.
void Update(QAccessibleEvent* event) {
  if (event->type() == QAccessible::Focus) told_focus = event->object();
  if (event->type() == QAccessible::TextSelectionChanged &&
      qobject_cast<QLineEdit*>(event->object()) && event->object() != told_focus)
    return;
  // Told as the toolkit tells it, with this handler out of the way meanwhile.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&Update);
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
    QAccessible::installUpdateHandler(&Update);
    return true;
  }();
  (void)installed;
}

void SpeakWindowAs(QWidget* window, const QString& words) {
  InstallAccessibleInterfaces();
  window->setProperty(kSpokenProperty, true);
  // An interface made before the mark (a change of the window's texts makes one) would keep its
  // old role: dropped, the next question builds it anew.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(window))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  window->setAccessibleName(words);
  window->setAccessibleDescription(words);
}

void DescribeControl(QWidget* widget, ControlId id) {
  using C = ControlId;
  QString name, description;
  switch (id) {
    // A count field is named by the disabled field that serves as its caption, Text1 by the
    // label beside it.
    case C::Text5: name = Utf(LayoutOf(C::Text2).text); break;
    case C::Text6: name = Utf(LayoutOf(C::Text3).text); break;
    case C::Text7: name = Utf(LayoutOf(C::Text4).text); break;
    case C::Text1: name = Utf(LayoutOf(C::Label1).text); break;
    case C::Text8: name = QStringLiteral("Пример"); break;
    case C::Check2:
      name = QStringLiteral("Минус");
      description = QStringLiteral("Разрешить вычитание");
      break;
    case C::Check3:
      name = QStringLiteral("Деление");
      description = QStringLiteral("Разрешить деление");
      break;
    case C::Label3:
    case C::Label4:
      description = QStringLiteral("Вход по имени: щелчок или клавиша %1")
                        .arg(QKeySequence(kSignInKey).toString(QKeySequence::NativeText));
      break;
    default: break;
  }
  if (!name.isEmpty()) widget->setAccessibleName(name);
  if (!description.isEmpty()) widget->setAccessibleDescription(description);
}

}  // namespace tq::desktop
