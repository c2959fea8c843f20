#include "desktop/accessibility.h"

#include "desktop/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QLabel>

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

// The property that marks a window spoken as words of its own (SpeakWindowAs).
constexpr const char* kSpokenProperty = "tqSpokenAs";

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (auto* widget = qobject_cast<QWidget*>(object);
      widget && widget->isWindow() && widget->property(kSpokenProperty).toBool())
    return new WindowAccessible(widget);
  if (className == QLatin1StringView(ClickLabel::staticMetaObject.className())) {
    if (auto* label = qobject_cast<ClickLabel*>(object); label && label->pressable())
      return new SignInLabelAccessible(label);
  } else if (className == QLatin1StringView("tq::desktop::MainWidget")) {
    if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
      return new WindowAccessible(widget);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&Factory);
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
