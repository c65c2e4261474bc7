#include "ziroraraz/power/keep_awake.hpp"

#include <dbus/dbus.h>

#include <string>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "base/session_bus.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::power"};
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

// One connection for the worker's life: the desktop drops an inhibit when the
// connection that asked for it closes.
class ScreenSaver {
 public:
  ~ScreenSaver() {
    if (bus_ != nullptr) {
      dbus_connection_close(bus_);
      dbus_connection_unref(bus_);
    }
  }
  bool inhibit() {
    if (!connect()) return false;
    DBusMessage* m = dbus_message_new_method_call(kService, kPath, kService, "Inhibit");
    const char* app = "Corvalith";
    const char* why = "streaming or recording";
    dbus_message_append_args(m, DBUS_TYPE_STRING, &app, DBUS_TYPE_STRING, &why, DBUS_TYPE_INVALID);
    DBusMessage* reply = call(m);
    if (reply == nullptr) return false;
    const bool ok = dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &cookie_, DBUS_TYPE_INVALID) != 0;
    dbus_message_unref(reply);
    return ok;
  }
  bool uninhibit() {
    if (bus_ == nullptr) return false;
    DBusMessage* m = dbus_message_new_method_call(kService, kPath, kService, "UnInhibit");
    dbus_message_append_args(m, DBUS_TYPE_UINT32, &cookie_, DBUS_TYPE_INVALID);
    DBusMessage* reply = call(m);
    if (reply == nullptr) return false;
    dbus_message_unref(reply);
    return true;
  }

 private:
  bool connect() {
    if (bus_ != nullptr) return true;
    const std::string address = base::desktop_session_bus();
    if (address.empty()) {
      base::log_info(kTarget, "no desktop session to keep awake: no session bus");
      return false;
    }
    DBusError err;
    dbus_error_init(&err);
    bus_ = dbus_connection_open_private(address.c_str(), &err);
    if (bus_ != nullptr && dbus_bus_register(bus_, &err) == 0) {
      dbus_connection_close(bus_);
      dbus_connection_unref(bus_);
      bus_ = nullptr;
    }
    if (bus_ == nullptr) {
      base::log_info(kTarget, "no desktop session to keep awake: {}", err.message != nullptr ? err.message : "");
      dbus_error_free(&err);
      return false;
    }
    dbus_connection_set_exit_on_disconnect(bus_, FALSE);
    return true;
  }
  DBusMessage* call(DBusMessage* m) {
    DBusError err;
    dbus_error_init(&err);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus_, m, 2000, &err);
    dbus_message_unref(m);
    if (reply == nullptr) {
      base::log_warn(kTarget, "the desktop's screensaver didn't answer error={}", err.message != nullptr ? err.message : "");
      dbus_error_free(&err);
    }
    return reply;
  }
  DBusConnection* bus_ = nullptr;
  dbus_uint32_t cookie_ = 0;
};

}  // namespace

void run_keep_awake(std::shared_ptr<KeepAwakeShared> shared) {
  ScreenSaver saver;
  bool applied = false;
  for (;;) {
    bool want = false;
    bool stopping = false;
    {
      std::unique_lock lock(shared->lock);
      shared->changed.wait(lock, [&] { return shared->stop || shared->wanted != applied; });
      want = shared->wanted && !shared->stop;
      stopping = shared->stop;
    }
    if (want != applied) {
      const bool ok = want ? saver.inhibit() : saver.uninhibit();
      if (ok) base::log_info(kTarget, "sleep inhibition updated wanted={}", want);
      {
        std::lock_guard lock(shared->lock);
        shared->held = want && ok;
      }
      applied = want;
    }
    if (stopping) return;
  }
}

KeepAwake::~KeepAwake() {
  if (shared_) {
    std::lock_guard lock(shared_->lock);
    shared_->stop = true;
    ++shared_->counter;
    shared_->changed.notify_all();
  }
  if (worker_.joinable()) worker_.join();
}

void KeepAwake::update(bool want) {
  if (want == current_) return;
  if (want && !shared_) {
    auto shared = std::make_shared<KeepAwakeShared>();
    try {
      worker_ = std::thread([shared] {
        async::name_current_thread("ziroraraz-power");
        run_keep_awake(shared);
      });
    } catch (const std::system_error&) {
      return;  // the next request tries again
    }
    shared_ = std::move(shared);
  }
  if (shared_) {
    std::lock_guard lock(shared_->lock);
    shared_->wanted = want;
    ++shared_->counter;
    shared_->changed.notify_all();
  }
  current_ = want;
}

bool KeepAwake::held() const {
  if (!shared_) return false;
  std::lock_guard lock(shared_->lock);
  return shared_->held;
}

}  // namespace corvalith::ziroraraz
