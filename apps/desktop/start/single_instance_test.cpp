/*
 * Tries the claim over real sockets in a temporary folder. Both starts live in one process, except
 * that a start by another user needs a forked child. A first claim has to stay in scope while the
 * second connects, since destroying it ends the listening.
 */
#include "apps/desktop/start/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

using store::testing::TempFolder;

// Collects what the handler is given on the listener's thread. The handler keeps a pointer to this
// object, so it has to outlive the listener: the tests declare it before the claim.
struct Received {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::vector<std::string>> starts;
  SecondInstanceHandler handler() {
    return [this](std::vector<std::string> args) {
      const std::lock_guard lock(mutex);
      starts.push_back(std::move(args));
      cv.notify_all();
    };
  }
};

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheFirst) {
  TempFolder dir;
  const auto socket = dir.path() / "i.sock";
  Received got;
  auto first = claim_single_instance(socket, {}, got.handler());
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*first));

  // The empty handler is never called, because this claim forwards and makes no listener.
  auto second = claim_single_instance(socket, {"corvalith://store/x", "--minimized"}, {});
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_TRUE(std::holds_alternative<Forwarded>(*second));
  // The acknowledgement comes before the handler runs: wait for it.
  std::unique_lock lock(got.mutex);
  ASSERT_TRUE(got.cv.wait_for(lock, std::chrono::seconds(2), [&] { return !got.starts.empty(); }));
  EXPECT_EQ(got.starts[0], (std::vector<std::string>{"corvalith://store/x", "--minimized"}));
}

TEST(SingleInstance, ASocketLeftByAKilledRunIsTakenOver) {
  TempFolder dir;
  const auto socket = dir.path() / "i.sock";
  {
    // Bound and closed without unlinking, as a killed run leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    // bind alone makes the file. Once the descriptor is closed, a connect to it is refused, which
    // the claim takes as nobody there.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  Received got;
  auto claim = claim_single_instance(socket, {}, got.handler());
  ASSERT_TRUE(claim) << claim.error().message;
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceListener>>(*claim));
}

TEST(SingleInstance, AnotherUsersStartIsRefused) {
  // Only root can change to another user id below.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempFolder dir;
  const auto socket = dir.path() / "i.sock";
  ::chmod(dir.path().c_str(), 0755);
  Received got;
  auto first = claim_single_instance(socket, {}, got.handler());
  ASSERT_TRUE(first);
  // Even with the socket open to all, the credentials decide.
  ::chmod(socket.c_str(), 0777);
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: after setuid the child is no longer root and couldn't change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    // A well-formed message, sent without the program's own checks.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(4);
    // The listener may hang up before the message is through: that is a refusal too.
    const std::uint32_t message[] = {1, 16};
    // One argument of 16 bytes, the length of the text sent next, so the form of the message gives
    // no cause to refuse it.
    [[maybe_unused]] const auto a = ::send(fd, message, sizeof message, MSG_NOSIGNAL);
    [[maybe_unused]] const auto b = ::send(fd, "corvalith://evil", 16, MSG_NOSIGNAL);
    char ack = 0;
    // 0 means no acknowledgement came, 1 that one did; 3 and 4 mark a child that never got as far
    // as sending. _exit keeps the child from running the parent's exit handlers and flushing its
    // copied buffers.
    _exit(::read(fd, &ack, 1) == 1 ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // connected, never acknowledged
  // A call that must not happen can't be waited for, so the listener gets a moment in which a
  // wrong one would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::lock_guard lock(got.mutex);
  EXPECT_TRUE(got.starts.empty());
}

// Different folders must not share a socket, and one folder must give the same name on each call,
// or a later start would miss the running one.
TEST(SingleInstance, TheSocketIsNamedByTheDataFolder) {
  auto a = instance_socket_path("/srv/a");
  auto b = instance_socket_path("/srv/b");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(*a, *instance_socket_path("/srv/a"));
}

}  // namespace
}  // namespace corvalith::desktop
