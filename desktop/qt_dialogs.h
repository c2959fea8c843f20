#pragma once
// The runtime's dialogs on the desktop: a Qt message box for ShowMessage (styles 0, 16 and 20)
// and a one-line prompt for AskText, both modal over the main window. Texts cross from
// Windows-1251 here; what a handler does with the answer is the core's.

#include "runtime/services.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;

namespace tq::desktop {

// Object names the dialogs carry, so that a test can find their parts.
inline constexpr const char* kMessageObjectName = "message";
inline constexpr const char* kPromptObjectName = "prompt";
inline constexpr const char* kPromptTextObjectName = "promptText";
inline constexpr const char* kPromptLabelObjectName = "promptLabel";

// A modal one-line prompt: the prompt text, a field showing the default selected, OK and
// Cancel. OK (or Enter) accepts; Cancel, Escape and the close button reject.
class PromptDialog final : public QDialog {
  Q_OBJECT
 public:
  PromptDialog(const QString& prompt, const QString& title, const QString& defaultText,
               QWidget* parent);
  QString text() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edit_;
};

class QtDialogs final : public Dialogs {
 public:
  // The window the dialogs are modal over and placed against; may be set after construction.
  void SetParent(QWidget* parent) { parent_ = parent; }

  MessageAnswer ShowMessage(const std::string& text, MessageStyle style,
                                    const std::string& title) override;
  std::string AskText(const std::string& prompt, const std::string& title,
                      const std::string& defaultText, std::optional<ScreenPoint> position) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace tq::desktop
