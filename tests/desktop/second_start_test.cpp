// The second start's socket: the answer with and without an activation token, on X and on
// Wayland; peers that send too much, nothing, or no request; a peer of another user; more
// peers than are served at once; where the socket lives.

#include "desktop/second_start.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace tq::desktop {
namespace {

constexpr int kDeadlineMs = 300;

// Runs the window's event loop until `done` holds, for at most 10 s.
template <class Done>
bool Serve(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qSleep(2);
  }
  return true;
}

int ConnectTo(const std::string& address) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, address.data(), address.size());
  const bool abstract = address[0] == '\0';
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size() + !abstract);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What a peer gets back for `bytes`: the answer up to the end of the connection, which the
// listener must close within 5 s. "<refused>" when it could not connect.
std::string Exchange(const std::string& address, const std::string& bytes, bool endRequest) {
  const int fd = ConnectTo(address);
  if (fd < 0) return "<refused>";
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the listener closed the connection: nothing more goes in
    sent += static_cast<size_t>(n);
  }
  if (endRequest) ::shutdown(fd, SHUT_WR);
  std::string answer;
  char buffer[64];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == ECONNRESET) break;  // closed with our bytes unread
    if (n < 0) {
      answer += "<still open>";
      break;
    }
    if (n == 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

// A listener over a window, which answers as the program does and keeps what it was asked.
struct ListenerRig {
  explicit ListenerRig(bool wayland, std::string address = {}, int deadlineMs = kDeadlineMs)
      : address(address.empty() ? folder.PathOf("s.socket") : std::move(address)),
        listener(
            this->address,
            [this, wayland](const std::string& token) {
              tokens.push_back(token);
              return ComeForward(window, token, wayland);
            },
            deadlineMs) {}
  // Exchange on another thread while the listener serves on this one.
  std::string Ask(const std::string& bytes, bool endRequest = true) {
    auto answer = std::async(std::launch::async, Exchange, address, bytes, endRequest);
    EXPECT_TRUE(Serve(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return answer.get();
  }

  tq::test::TempFolder folder;
  std::string address;
  QWidget window;
  std::vector<std::string> tokens;
  SecondStartListener listener;
};

TEST(SecondStart, TheAnswerWithAndWithoutATokenOnXAndOnWayland) {
  const struct {
    const char* name;
    bool wayland;
    std::string request;
    std::string answer;
    std::vector<std::string> tokens;  // what the window was asked with
  } cases[] = {
      {"X, no token", false, "raise\n", "raised\n", {""}},
      {"X, a token", false, "raise\nabc-123_x.Y\n", "raised\n", {"abc-123_x.Y"}},
      {"Wayland, no token", true, "raise\n", "unable\n", {""}},
      {"Wayland, a token", true, "raise\nabc-123_x.Y\n", "raised\n", {"abc-123_x.Y"}},
      {"a token of 255 characters",
       true,
       "raise\n" + std::string(255, 't') + "\n",
       "raised\n",
       {std::string(255, 't')}},
      {"a token of 256 characters", true, "raise\n" + std::string(256, 't') + "\n", "", {}},
      {"a token with a blank", true, "raise\nab c\n", "", {}},
      {"a token with a control byte", true, "raise\nab\x1b[c\n", "", {}},
      {"a token without its line end", true, "raise\nabc", "", {}},
      {"two tokens", true, "raise\nabc\ndef\n", "", {}},
      {"another word", false, "rise\n", "", {}},
      {"nothing", false, "", "", {}},
  };
  for (const auto& c : cases) {
    qunsetenv("XDG_ACTIVATION_TOKEN");
    ListenerRig rig(c.wayland);
    ASSERT_TRUE(rig.listener.listening());
    EXPECT_EQ(rig.Ask(c.request), c.answer) << c.name;
    EXPECT_EQ(rig.tokens, c.tokens) << c.name;
    // On Wayland the token is where Qt takes it from when the window asks to be activated.
    if (c.wayland && c.answer == "raised\n") {
      EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN").toStdString(), c.tokens[0]) << c.name;
    }
    EXPECT_TRUE(Serve([&] { return rig.listener.peers() == 0; })) << c.name;
  }
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

// A peer that sends more than any request, or a stream without a line end, is closed as soon as
// it has sent too much, long before its deadline; one that sends nothing is closed at its
// deadline. Neither is answered.
TEST(SecondStart, APeerThatSendsTooMuchOrNothingIsClosedUnanswered) {
  {
    ListenerRig rig(false, {}, 10000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.Ask(std::string(1 << 20, 'x'), false), "");
    EXPECT_EQ(rig.Ask("raise\n" + std::string(4096, 'x') + "\n", false), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_TRUE(rig.tokens.empty());
  }
  ListenerRig rig(false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rig.Ask("", false), "");  // connected, silent, never ends its request
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kDeadlineMs));
  EXPECT_TRUE(rig.tokens.empty());
  EXPECT_TRUE(Serve([&] { return rig.listener.peers() == 0; }));
  // The listener still serves.
  EXPECT_EQ(rig.Ask("raise\n"), "raised\n");
}

// A few peers at a time: one more than that is closed at once, and once they go the listener
// serves again.
TEST(SecondStart, PeersPastTheFewServedAtOnceAreClosedAtOnce) {
  ListenerRig rig(false);
  std::vector<int> idle;
  for (int i = 0; i < SecondStartListener::kMostPeers; ++i) {
    idle.push_back(ConnectTo(rig.address));
    ASSERT_GE(idle.back(), 0);
  }
  EXPECT_TRUE(Serve([&] { return rig.listener.peers() == SecondStartListener::kMostPeers; }));
  EXPECT_EQ(rig.Ask("raise\n"), "");  // accepted and closed at once
  EXPECT_TRUE(rig.tokens.empty());
  for (const int fd : idle) ::close(fd);
  EXPECT_TRUE(Serve([&] { return rig.listener.peers() == 0; }));
  EXPECT_EQ(rig.Ask("raise\n"), "raised\n");
}

// A peer of another user, as a child process that takes the user "nobody": in the abstract
// namespace, where it can connect, it is closed at once unanswered; in the runtime folder it
// cannot even connect.
TEST(SecondStart, APeerOfAnotherUserIsClosedAtOnceOrCannotConnect) {
  if (::getuid() != 0) GTEST_SKIP() << "becoming another user takes root";
  const std::string abstractName =
      std::string(1, '\0') + "tallyquin-test-" + std::to_string(::getpid());
  tq::test::TempFolder runtime;
  ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
  for (const std::string& address : {abstractName, runtime.PathOf("s.socket")}) {
    ListenerRig rig(false, address);
    ASSERT_TRUE(rig.listener.listening());
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeFds[0]);
      std::string answer = "<could not become nobody>";
      if (::setgid(65534) == 0 && ::setuid(65534) == 0) answer = Exchange(address, "raise\n", true);
      (void)!::write(pipeFds[1], answer.data(), answer.size());
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    int status = 0;
    EXPECT_TRUE(Serve([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    std::string answer(128, '\0');
    const ssize_t n = ::read(pipeFds[0], answer.data(), answer.size());
    ::close(pipeFds[0]);
    answer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(answer, address[0] == '\0' ? "" : "<refused>");
    EXPECT_TRUE(rig.tokens.empty());
    EXPECT_EQ(rig.listener.peers(), 0);
  }
}

// Someone else listening at this user's address (the abstract namespace is open to anyone): a
// second start sends such a listener nothing, neither the request nor the token, and takes no
// answer from it, however eagerly it says "raised".
TEST(SecondStart, AListenerOfAnotherUserIsSentNothing) {
  if (::getuid() != 0) GTEST_SKIP() << "becoming another user takes root";
  qunsetenv("XDG_RUNTIME_DIR");
  const std::string address = SecondStartAddress("squatted-" + std::to_string(::getpid()));
  ASSERT_EQ(address[0], '\0');
  int ready[2], heard[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(heard), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // As "nobody": listens at the address, takes one peer, reads what it sends to its end,
    // answers as the program would and hands on what it heard.
    ::close(ready[0]);
    ::close(heard[0]);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, address.data(), address.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0 || ::listen(fd, 4) != 0)
      ::_exit(1);
    (void)!::write(ready[1], "r", 1);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) ::_exit(2);
    const int peer = ::accept(fd, nullptr, nullptr);
    timeval wait{5, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0;)
      got.append(buffer, static_cast<size_t>(n));
    ::send(peer, "raised\n", 7, MSG_NOSIGNAL);
    (void)!::write(heard[1], got.data(), got.size());
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(heard[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
  ::close(ready[0]);
  EXPECT_FALSE(AskToComeForward(address, "tok", 2000));
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = ::read(heard[0], buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  ::close(heard[0]);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the listener was never reached";
  EXPECT_EQ(got, "") << "what the other user's listener was sent";
}

// The client side: AskToComeForward hands on a fit token and reads the answer; it asks nobody
// who is not this user's program, and gives up when nothing listens.
TEST(SecondStart, AskingComesForwardOnlyWhereTheWindowSaysSo) {
  for (const bool wayland : {false, true}) {
    for (const std::string token : {"", "tok", "bad token"}) {
      qunsetenv("XDG_ACTIVATION_TOKEN");
      ListenerRig rig(wayland);
      auto asked = std::async(std::launch::async, AskToComeForward, rig.address, token, 2000);
      EXPECT_TRUE(Serve(
          [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
      const bool fit = token == "tok";
      EXPECT_EQ(asked.get(), !wayland || fit) << wayland << " " << token;
      EXPECT_EQ(rig.tokens, std::vector<std::string>{fit ? token : ""}) << token;
    }
  }
  qunsetenv("XDG_ACTIVATION_TOKEN");
  tq::test::TempFolder empty;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(AskToComeForward(empty.PathOf("none.socket"), "", 200));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(SecondStart, TheSocketLivesInTheRuntimeFolderWhenThereIsOne) {
  tq::test::TempFolder runtime;
  const std::string abstract =
      std::string(1, '\0') + "tallyquin-" + std::to_string(::getuid()) + "-1-2";
  const struct {
    const char* name;
    mode_t mode;  // of the runtime folder; 0: the variable is not set
    std::string address;
  } cases[] = {
      {"a runtime folder", 0700, runtime.PathOf("tallyquin-1-2.socket")},
      {"one others may enter", 0711, abstract},
      {"none", 0, abstract},
  };
  for (const auto& c : cases) {
    if (c.mode) {
      ::chmod(runtime.path().c_str(), c.mode);
      qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
    EXPECT_EQ(SecondStartAddress("1-2"), c.address) << c.name;
  }
  qunsetenv("XDG_RUNTIME_DIR");
}

TEST(SecondStart, OnlyAFitTokenIsHandedOn) {
  qputenv("XDG_ACTIVATION_TOKEN", "tok\x01");
  EXPECT_EQ(ActivationTokenOfThisStart(), "");
  qputenv("XDG_ACTIVATION_TOKEN", QByteArray(300, 'a'));
  EXPECT_EQ(ActivationTokenOfThisStart(), "");
  qputenv("XDG_ACTIVATION_TOKEN", "a1_b-2");
  EXPECT_EQ(ActivationTokenOfThisStart(), "a1_b-2");
  qunsetenv("XDG_ACTIVATION_TOKEN");
  EXPECT_EQ(ActivationTokenOfThisStart(), "");
}

}  // namespace
}  // namespace tq::desktop
