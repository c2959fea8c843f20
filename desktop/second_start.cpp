#include "desktop/second_start.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace tq::desktop {
namespace {

constexpr std::string_view kRaise = "raise\n";
constexpr std::string_view kRaised = "raised\n";
constexpr std::string_view kUnable = "unable\n";
constexpr size_t kLongestToken = 255;
// The longest request: the raise line and one line of a token.
constexpr size_t kLongestRequest = kRaise.size() + kLongestToken + 1;
constexpr size_t kLongestAnswer = 16;
constexpr int kRetryMs = 20;

using Clock = std::chrono::steady_clock;

// The user's runtime folder when it is one: an absolute path to a folder of this user that
// nobody else may enter.
std::string RuntimeFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!dir || dir[0] != '/') return {};
  struct stat st {};
  if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return dir;
}

// The socket address of `address`, and its length; false when it does not fit.
bool MakeAddress(const std::string& address, sockaddr_un& addr, socklen_t& length) {
  addr = {};
  addr.sun_family = AF_UNIX;
  const bool abstract = !address.empty() && address[0] == '\0';
  // A path needs room for its closing NUL; an abstract name is taken as it is.
  if (address.empty() || address.size() + (abstract ? 0 : 1) > sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, address.data(), address.size());
  length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size() + (abstract ? 0 : 1));
  return true;
}

// Whether the other end of a connected socket runs as this user.
bool PeerIsThisUser(int fd) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::getuid();
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// Connects to `address`, trying again while nothing listens there yet; -1 when nothing answered
// before the deadline.
int Connect(const std::string& address, Clock::time_point deadline) {
  sockaddr_un addr{};
  socklen_t length = 0;
  if (!MakeAddress(address, addr, length)) return -1;
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0) return fd;
    const int err = errno;
    ::close(fd);
    if (err != ENOENT && err != ECONNREFUSED && err != EAGAIN && err != EINTR) return -1;
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
  }
}

bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// The token of a request, or false when the bytes are no request.
bool ParseRequest(std::string_view bytes, std::string& token) {
  if (!bytes.starts_with(kRaise)) return false;
  bytes.remove_prefix(kRaise.size());
  if (bytes.empty()) {
    token.clear();
    return true;
  }
  if (!bytes.ends_with('\n')) return false;
  bytes.remove_suffix(1);
  if (!IsFitActivationToken(bytes)) return false;
  token.assign(bytes);
  return true;
}

}  // namespace

std::string SecondStartAddress(const std::string& folderId) {
  const std::string runtime = RuntimeFolder();
  const std::string path = runtime + "/tallyquin-" + folderId + ".socket";
  if (!runtime.empty() && path.size() < sizeof(sockaddr_un::sun_path)) return path;
  // No runtime folder: the abstract namespace, under a name of this user and this folder.
  return std::string(1, '\0') + "tallyquin-" + std::to_string(::getuid()) + "-" + folderId;
}

bool IsFitActivationToken(std::string_view token) {
  return !token.empty() && token.size() <= kLongestToken &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

std::string ActivationTokenOfThisStart() {
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  return token && IsFitActivationToken(token) ? std::string(token) : std::string();
}

bool AskToComeForward(const std::string& address, const std::string& token, int waitMs) {
  const int fd = Connect(address, Clock::now() + std::chrono::milliseconds(waitMs));
  if (fd < 0) return false;
  std::string answer;
  // The address may have been taken by someone else: only this user's program is asked.
  if (PeerIsThisUser(fd)) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::string request(kRaise);
    if (IsFitActivationToken(token)) request += token + "\n";
    if (SendAll(fd, request, deadline) && ::shutdown(fd, SHUT_WR) == 0) {
      char buffer[kLongestAnswer];
      while (answer.size() < kLongestAnswer && !answer.ends_with('\n') &&
             WaitFor(fd, POLLIN, deadline)) {
        const ssize_t n = ::recv(fd, buffer, kLongestAnswer - answer.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
      }
    }
  }
  ::close(fd);
  return answer == kRaised;
}

bool ComeForward(QWidget& window, const std::string& token, bool wayland) {
  // Wayland's compositor lets a window take the focus only with a token of the start that
  // asks; Qt hands it on from this variable when a window asks to be activated.
  const auto activate = [&](QWidget& w) {
    if (wayland) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
    w.activateWindow();
  };
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  QWidget* modal = QApplication::activeModalWidget();
  // A token serves once: on Wayland it goes to the dialog when one is open.
  if (!modal || !wayland) activate(window);
  if (modal) {
    modal->raise();
    activate(*modal);
  }
  return !wayland || !token.empty();
}

// One connection of a peer of this user: what it sent so far, within its deadline.
class SecondStartListener::Peer {
 public:
  Peer(SecondStartListener& listener, int fd)
      : listener_(listener),
        fd_(fd),
        notifier_(new QSocketNotifier(fd, QSocketNotifier::Read)),
        timer_(new QTimer) {
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
      if (Read()) listener_.Finish(this);
    });
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [this] { listener_.Finish(this); });
    timer_->start(listener.deadlineMs_);
  }
  ~Peer() {
    // Never deleted inside their own signals.
    notifier_->setEnabled(false);
    notifier_->disconnect();
    notifier_->deleteLater();
    timer_->stop();
    timer_->disconnect();
    timer_->deleteLater();
    ::close(fd_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

 private:
  // Reads what came; true when the peer is done with: its request whole (and answered when it
  // is one), too long, or the connection gone.
  bool Read() {
    char buffer[kLongestRequest + 1];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, kLongestRequest + 1 - bytes_.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return false;
      if (n <= 0) break;  // 0: the peer has sent its whole request
      bytes_.append(buffer, static_cast<size_t>(n));
      if (bytes_.size() > kLongestRequest) return true;  // no request is that long
    }
    std::string token;
    if (!ParseRequest(bytes_, token)) return true;
    const std::string_view answer = listener_.comeForward_(token) ? kRaised : kUnable;
    ::send(fd_, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return true;
  }

  SecondStartListener& listener_;
  int fd_;
  QSocketNotifier* notifier_;
  QTimer* timer_;
  std::string bytes_;
};

SecondStartListener::SecondStartListener(const std::string& address, ComeForwardCall comeForward,
                                         int deadlineMs)
    : comeForward_(std::move(comeForward)), deadlineMs_(deadlineMs) {
  sockaddr_un addr{};
  socklen_t length = 0;
  if (!MakeAddress(address, addr, length)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const bool abstract = address[0] == '\0';
  // A socket file left by a program of this user that ended without removing it: this one
  // holds the folder now, so nobody listens there.
  if (!abstract) ::unlink(address.c_str());
  // A name in the abstract namespace that someone took first stays theirs: a later start is
  // then told that the program is open, since the name answers as another user.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0 ||
      ::listen(fd, kMostPeers * 4) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  if (!abstract) path_ = address;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

SecondStartListener::~SecondStartListener() {
  peers_.clear();
  if (fd_ < 0) return;
  delete notifier_;
  ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

void SecondStartListener::Accept() {
  for (;;) {
    const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none waiting (or no descriptor to spare: the next turn tries again)
    }
    // Anyone but this user, and anyone past the few served at a time, is closed at once.
    if (!PeerIsThisUser(peer) || peers_.size() >= static_cast<size_t>(kMostPeers)) {
      ::close(peer);
      continue;
    }
    peers_.push_back(std::make_unique<Peer>(*this, peer));
  }
}

void SecondStartListener::Finish(Peer* peer) {
  const auto it = std::find_if(peers_.begin(), peers_.end(),
                               [peer](const std::unique_ptr<Peer>& p) { return p.get() == peer; });
  if (it != peers_.end()) peers_.erase(it);
}

}  // namespace tq::desktop
