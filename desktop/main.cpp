// tallyquin: the arithmetic drill trainer's window. It keeps its settings file and the pupils'
// cards in the current folder and answers only the options --help and --version. One per folder:
// a second start brings the running window to the front and leaves, or, where the running one
// cannot be reached, tells the pupil that the program is already open in this folder.

#include "desktop/desktop_host.h"
#include "desktop/qt_dialogs.h"
#include "desktop/qt_translation.h"
#include "desktop/start_options.h"
#include "runtime/codes.h"
#include "runtime/folder_lock.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
constexpr int kWaitMs = 2000;
constexpr int kRetryMs = 20;

// The running program's address: of this user and this folder, in the abstract namespace, so
// that it leaves no file anywhere.
QString ServerName(const tq::FolderLock& lock) {
  return QStringLiteral("tallyquin-%1-%2")
      .arg(::getuid())
      .arg(QString::fromStdString(lock.FolderId()));
}

// Whether the other end of a connected socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
         peer.uid == ::getuid();
}

// Asks the program running in this folder to bring its window to the front; true when it did.
bool BringRunningWindowForward(const QString& name) {
  QLocalSocket socket;
  socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  // The running program takes the folder's lock before it shows its window and listens only
  // after: a start a moment after it (a double click) keeps asking until it answers.
  QDeadlineTimer deadline(kWaitMs);
  for (;;) {
    socket.connectToServer(name);
    if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) break;
    if (deadline.hasExpired()) return false;
    socket.abort();
    QThread::msleep(kRetryMs);
  }
  if (!PeerIsThisUser(socket)) return false;
  socket.write(kRaise);
  if (!socket.waitForBytesWritten(kWaitMs)) return false;
  while (socket.waitForReadyRead(kWaitMs))
    if (socket.canReadLine()) return socket.readLine() == kRaised;
  return false;
}

// Brings the window, and the dialog open over it if any, to the front.
void ComeForward(QWidget& window) {
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = tq::desktop::AnswerBeforeWindow(argc, argv)) return *status;
  // Through X where there is an X server, also in a Wayland session (its XWayland): there the
  // window opens at the screen's top-left corner, its keeper sees and undoes a drag, and a
  // second start can bring it forward, none of which Wayland lets a program do. Natively on
  // Wayland only where there is no X server. A platform the user chose stands.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
  QApplication app(argc, argv);
  tq::desktop::InstallQtTranslation(app);  // without it the standard buttons stay English
  // Held until the process ends; the kernel drops it however the process ends.
  const tq::FolderLock folderLock;
  const QString serverName = ServerName(folderLock);
  if (folderLock.state() == tq::FolderLock::State::HeldElsewhere) {
    if (!BringRunningWindowForward(serverName)) {
      tq::desktop::QtDialogs dialogs;
      dialogs.ShowMessage(tq::Cp1251(tq::kAlreadyOpenText), tq::MessageStyle::Critical,
                          tq::kProgramTitle);
    }
    return 0;
  }

  tq::desktop::DesktopHost host;
  host.Show();

  // A later start in this folder asks this one to come forward.
  QLocalServer server;
  server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  if (folderLock.state() == tq::FolderLock::State::Held && !folderLock.FolderId().empty())
    server.listen(serverName);  // when the name is taken, a later start tells the pupil instead
  QObject::connect(&server, &QLocalServer::newConnection, [&server, &host] {
    while (QLocalSocket* peer = server.nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, &host] {
        if (!peer->canReadLine() || peer->readLine() != kRaise || !PeerIsThisUser(*peer)) return;
        ComeForward(host.widget());
        peer->write(kRaised);
        peer->flush();
      });
    }
  });
  return app.exec();
}
