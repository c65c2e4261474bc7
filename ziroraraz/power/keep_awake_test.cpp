#include "ziroraraz/power/keep_awake.hpp"

#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace corvalith::ziroraraz {
namespace {

// A session bus of our own with a stand-in for the desktop's screensaver on it.
class FakeDesktop {
 public:
  FakeDesktop() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string address;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') address.push_back(ch);
    close(fds[0]);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    DBusError err;
    dbus_error_init(&err);
    bus_ = dbus_connection_open_private(address.c_str(), &err);
    if (bus_ == nullptr || !dbus_bus_register(bus_, &err)) return;
    dbus_bus_request_name(bus_, "org.freedesktop.ScreenSaver", 0, &err);
    serve_ = std::thread([this] {
      while (!quit_ && dbus_connection_read_write(bus_, 20)) {
        while (DBusMessage* m = dbus_connection_pop_message(bus_)) {
          if (dbus_message_is_method_call(m, "org.freedesktop.ScreenSaver", "Inhibit")) {
            ++inhibits;
            DBusMessage* reply = dbus_message_new_method_return(m);
            dbus_uint32_t cookie = 7;
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
            dbus_connection_send(bus_, reply, nullptr);
            dbus_message_unref(reply);
          } else if (dbus_message_is_method_call(m, "org.freedesktop.ScreenSaver", "UnInhibit")) {
            dbus_uint32_t cookie = 0;
            dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
            if (cookie == 7) ++releases;
            DBusMessage* reply = dbus_message_new_method_return(m);
            dbus_connection_send(bus_, reply, nullptr);
            dbus_message_unref(reply);
          }
          dbus_message_unref(m);
        }
      }
    });
  }
  ~FakeDesktop() {
    quit_ = true;
    if (serve_.joinable()) serve_.join();
    if (bus_ != nullptr) {
      dbus_connection_close(bus_);
      dbus_connection_unref(bus_);
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool up() const { return bus_ != nullptr && serve_.joinable(); }
  std::atomic<int> inhibits{0};
  std::atomic<int> releases{0};

 private:
  pid_t pid_ = -1;
  DBusConnection* bus_ = nullptr;
  std::atomic<bool> quit_{false};
  std::thread serve_;
};

template <typename F>
bool soon(F&& f) {
  // Generous: the bus daemon and the desktop's answers are slow on a loaded machine.
  for (int i = 0; i < 1000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(KeepAwake, HoldsTheDesktopsInhibitWhileWanted) {
  FakeDesktop desktop;
  ASSERT_TRUE(desktop.up()) << "no session bus of our own";
  {
    KeepAwake keep;
    keep.update(true);
    keep.update(true);  // the same request again changes nothing
    EXPECT_TRUE(soon([&] { return keep.held(); }));
    EXPECT_EQ(desktop.inhibits.load(), 1);
    keep.update(false);
    EXPECT_TRUE(soon([&] { return desktop.releases.load() == 1; }));
    EXPECT_TRUE(soon([&] { return !keep.held(); }));  // once the desktop's answer is back
    keep.update(true);
    EXPECT_TRUE(soon([&] { return desktop.inhibits.load() == 2; }));
  }
  // Ending the engine lets go of the request.
  EXPECT_TRUE(soon([&] { return desktop.releases.load() == 2; }));
}

TEST(KeepAwake, WithoutASessionBusItIsQuietlyAbsent) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvalith-bus", 1);
  KeepAwake keep;
  keep.update(true);
  EXPECT_TRUE(keep.current());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(keep.held());
}

}  // namespace
}  // namespace corvalith::ziroraraz
