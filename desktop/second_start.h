#pragma once
// The second start: a program started in a folder where this user's program already runs asks
// that one, through a local socket, to bring its window to the front, and hands it the
// desktop's activation token. The socket lives in the user's own runtime folder, which no other
// user may enter; where there is none, in the abstract namespace. Either way each end checks
// that the other runs as this user, and the listener reads a few bytes from a few peers at a
// time, each within a deadline, so that nobody can exhaust the window's files or memory.

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace tq::desktop {

// The socket address of this user's program that runs in the folder `folderId` names: a path
// in the runtime folder, or a name in the abstract namespace (it then begins with a NUL byte).
std::string SecondStartAddress(const std::string& folderId);

// Whether `token` may be handed on as an activation token: 1 to 255 printable ASCII
// characters without blanks.
bool IsFitActivationToken(std::string_view token);
// This start's activation token (XDG_ACTIVATION_TOKEN) when it is fit; else empty.
std::string ActivationTokenOfThisStart();

// Asks the program listening at `address` to bring its window to the front, handing it `token`
// (empty: none); keeps trying for `waitMs` while nothing listens yet, since the running program
// takes the folder before it listens. True when it answered that its window came forward.
bool AskToComeForward(const std::string& address, const std::string& token, int waitMs = 2000);

// Brings the window, and the dialog open over it if any, to the front. On Wayland a window
// comes forward only with an activation token; without one this answers false.
bool ComeForward(QWidget& window, const std::string& token, bool wayland);

// Listens at `address` on the window's thread. For each request of a peer of this user it
// calls `comeForward` with the token handed over and answers what it returned.
class SecondStartListener final : public QObject {
 public:
  using ComeForwardCall = std::function<bool(const std::string& token)>;
  static constexpr int kMostPeers = 4;  // more at once are closed at once

  SecondStartListener(const std::string& address, ComeForwardCall comeForward,
                      int deadlineMs = 2000);
  ~SecondStartListener() override;

  bool listening() const { return fd_ >= 0; }
  int peers() const { return static_cast<int>(peers_.size()); }

 private:
  class Peer;
  void Accept();
  void Finish(Peer* peer);

  int fd_ = -1;
  std::string path_;  // the socket's file, removed at the end; empty in the abstract namespace
  ComeForwardCall comeForward_;
  int deadlineMs_;
  QSocketNotifier* notifier_ = nullptr;
  std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace tq::desktop
