// tallyquin: the arithmetic drill trainer's window. It keeps its settings file and the pupils'
// cards in the current folder and answers only the options --help, --version and --message (a
// launcher's word shown in its message box instead of the window). One per folder:
// a second start brings the running window to the front and leaves, or, where the running one
// cannot be reached, tells the pupil that the program is already open in this folder.

#include "desktop/desktop_host.h"
#include "desktop/qt_dialogs.h"
#include "desktop/qt_translation.h"
#include "desktop/second_start.h"
#include "desktop/start_options.h"
#include "runtime/codes.h"
#include "runtime/folder_lock.h"

#include <QApplication>

int main(int argc, char** argv) {
  if (const auto status = tq::desktop::AnswerBeforeWindow(argc, argv)) return *status;
  // Through X where there is an X server, also in a Wayland session (its XWayland): there the
  // window opens at the screen's top-left corner, its keeper sees and undoes a drag, and a
  // second start can bring it forward, none of which Wayland lets a program do. Natively on
  // Wayland only where there is no X server. A platform the user chose stands.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    if (const auto platforms =
            tq::desktop::PlatformsFor(!qEnvironmentVariableIsEmpty("DISPLAY"),
                                      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
      qputenv("QT_QPA_PLATFORM", *platforms);
  const std::optional<std::string> message = tq::desktop::MessageToShow(argc, argv);
  QApplication app(argc, argv);
  tq::desktop::InstallQtTranslation(app);  // without it the standard buttons stay English
  if (message) {
    // A launcher's word on screen, in no folder's lock and without the window.
    tq::desktop::QtDialogs dialogs;
    dialogs.ShowMessage(tq::Cp1251(*message), tq::MessageStyle::Critical, tq::kProgramTitle);
    return 0;
  }
  // Held until the process ends; the kernel drops it however the process ends.
  const tq::FolderLock folderLock;
  const std::string address = tq::desktop::SecondStartAddress(folderLock.FolderId());
  if (folderLock.state() == tq::FolderLock::State::HeldElsewhere) {
    if (!tq::desktop::AskToComeForward(address, tq::desktop::ActivationTokenOfThisStart())) {
      tq::desktop::QtDialogs dialogs;
      dialogs.ShowInformation(tq::Cp1251(tq::kAlreadyOpenText), tq::kProgramTitle);
    }
    return 0;
  }

  tq::desktop::DesktopHost host;
  host.Show();

  // A later start in this folder asks this one to come forward. Where the folder takes no lock,
  // nobody is kept out and nobody listens.
  const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  std::unique_ptr<tq::desktop::SecondStartListener> listener;
  if (folderLock.state() == tq::FolderLock::State::Held && !folderLock.FolderId().empty())
    listener = std::make_unique<tq::desktop::SecondStartListener>(
        address, [&host, wayland](const std::string& token) {
          return tq::desktop::ComeForward(host.widget(), token, wayland);
        });
  return app.exec();
}
