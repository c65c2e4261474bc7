// Tests only: a D-Bus session bus of the test's own (dbus-daemon), and on it,
// when asked, a StatusNotifier watcher with a host registered, as a desktop
// with a tray has: it notes the items that register and reads their icon; or
// a file manager (org.freedesktop.FileManager1) that notes the items it shows.
#pragma once

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvalith::desktop::testing {

// Forks a private bus daemon, reads its address from a pipe and can then serve one scripted D-Bus
// object on that bus from a background thread. The constructor settles the address before any
// thread exists. A start call spawns the thread and waits until it reports that it owns the bus
// name or has failed. From then on the GDBus callbacks append to lists under the mutex, and the
// test reads copies of them. Start one service per object at most: a second start would assign
// over a joinable thread, which terminates the program.
class SessionBus {
 public:
  SessionBus() {
    int out[2];
    // Close-on-exec drops both pipe ends at the exec, while the copy that dup2 puts on descriptor
    // 1 stays open for the daemon to print its address on.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    // The death signal set in the child follows the thread that forks, so build the object on a
    // thread that lives as long as the bus is needed.
    pid_ = ::fork();
    if (pid_ == 0) {
      // Ends with the test, even one that dies without its destructors.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(out[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // Reads one byte at a time up to the newline that ends the address. If the exec fails, the
    // child exits and the read meets end of file, which works only because the parent has already
    // closed its own write end.
    char c = 0;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  // The service thread is joined first, while the bus still runs and the members it uses still
  // exist. The waitpid then reaps the daemon so that no zombie stays behind.
  ~SessionBus() {
    stop_watcher();
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The service thread and the GDBus callbacks hold this object's address, and the destructor ends
  // the child, so a copy or move would break both.
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS; empty when the bus didn't start.
  const std::string& address() const { return address_; }

  // Owns org.kde.StatusNotifierWatcher, with a host registered.
  bool start_watcher() { return start_service(kWatcherXml, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher"); }

  // Owns org.freedesktop.FileManager1; ShowItems notes its URIs and answers.
  bool start_file_manager() {
    return start_service(kFileManagerXml, "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1");
  }

  // The URIs the file manager was asked to show, in order.
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  bool start_service(const char* xml, const char* path, const char* name) {
    thread_ = std::thread([this, xml, path, name] { run_service(xml, path, name); });
    std::unique_lock lock(mutex_);
    // The predicate also covers a thread that reports before the wait begins. After ten seconds
    // without a report the state is still 0, and the caller gets false just as for a failure.
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return watcher_state_ != 0; });
    return watcher_state_ == 1;
  }

 public:

  // The bus names and paths the tray items registered with, as "name/path".
  std::vector<std::string> items() {
    std::lock_guard lock(mutex_);
    return items_;
  }

  // A property of the first registered item, as text; empty when unknown.
  std::string item_property(const std::string& name) {
    // Copied out so that the lock is free during the bus call, which may take two seconds; on_call
    // needs the same lock to note registrations.
    std::string item;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) return {};
      item = items_.front();
    }
    // The first slash parts name from path, as a bus name holds none: ":1.5/StatusNotifierItem"
    // gives ":1.5" and "/StatusNotifierItem". on_call always stores an entry with a slash.
    const auto slash = item.find('/');
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus == nullptr) return {};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, item.substr(0, slash).c_str(), item.substr(slash).c_str(), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierItem", name.c_str()), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    std::string out;
    if (reply != nullptr) {
      GVariant* value = nullptr;
      // The unpacked value is a reference of its own, so it is released as well as the reply. A
      // property of another type than string leaves the result empty.
      g_variant_get(reply, "(v)", &value);
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) out = g_variant_get_string(value, nullptr);
      g_variant_unref(value);
      g_variant_unref(reply);
    }
    g_object_unref(bus);
    return out;
  }

 private:
  static constexpr const char* kWatcherXml =
      "<node><interface name='org.kde.StatusNotifierWatcher'>"
      "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
      "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
      "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
      "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
      "<property name='ProtocolVersion' type='i' access='read'/>"
      "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
      "<signal name='StatusNotifierHostRegistered'/>"
      "</interface></node>";
  static constexpr const char* kFileManagerXml =
      "<node><interface name='org.freedesktop.FileManager1'>"
      "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
      "</interface></node>";

  // Runs on the service thread, from the context that run_service iterates; data is the SessionBus
  // given at registration.
  static void on_call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<SessionBus*>(data);
    if (std::string_view(method) == "RegisterStatusNotifierItem") {
      const gchar* service = nullptr;
      // The & borrows the text from parameters, so it isn't freed here and must be copied to be
      // kept.
      g_variant_get(parameters, "(&s)", &service);
      // An item names its path (on the caller's name) or its own bus name.
      const std::string item = service[0] == '/' ? std::string(sender) + service
                                                 : std::string(service) + "/StatusNotifierItem";
      std::lock_guard lock(self->mutex_);
      self->items_.push_back(item);
    } else if (std::string_view(method) == "ShowItems") {
      // Unlike the borrowed strings, the iterator is allocated by g_variant_get and has to be
      // freed after the loop.
      GVariantIter* uris = nullptr;
      const gchar* startup = nullptr;
      g_variant_get(parameters, "(as&s)", &uris, &startup);
      const gchar* uri = nullptr;
      std::lock_guard lock(self->mutex_);
      while (g_variant_iter_next(uris, "&s", &uri)) self->shown_.emplace_back(uri);
      g_variant_iter_free(uris);
    }
    // Every call gets a reply, or its caller would wait until its timeout. Null stands for an
    // empty result, which fits because no method in the two XML texts declares an output.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                          gpointer) {
    const std::string_view p = property;
    if (p == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
    if (p == "ProtocolVersion") return g_variant_new_int32(0);
    // Has the type "as" that the XML declares for RegisteredStatusNotifierItems, the one property
    // left at this point.
    return g_variant_new_strv(nullptr, 0);
  }

  void run_service(const char* xml, const char* path, const char* name) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers an object's calls to the context that is the thread's default when the object
    // is registered, so this must come before the registration.
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {&on_call, &on_get, nullptr, {}};
    // The object is registered before the name is requested, so a client that sees the name appear
    // already finds the object behind it.
    bool ok = bus != nullptr && node != nullptr &&
              g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, this,
                                                nullptr, nullptr) != 0;
    if (ok) {
      GVariant* owned = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", name, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
      // Stays 0 when the request itself fails, which then counts as not owning the name.
      guint32 result = 0;
      if (owned != nullptr) {
        g_variant_get(owned, "(u)", &result);
        g_variant_unref(owned);
      }
      ok = result == 1;  // the primary owner
    }
    {
      // Context and state are published together under the lock, so whoever sees a state other
      // than 0 also sees the context.
      std::lock_guard lock(mutex_);
      context_ = context;
      watcher_state_ = ok ? 1 : 2;
    }
    changed_.notify_all();
    while (ok && !stopping_) g_main_context_iteration(context, TRUE);
    if (node != nullptr) g_dbus_node_info_unref(node);
    if (bus != nullptr) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  void stop_watcher() {
    if (!thread_.joinable()) return;
    // Set before the wakeup, since the loop blocks inside an iteration and looks at the flag only
    // between two of them. A wakeup that comes just before the loop blocks isn't lost: the next
    // iteration returns at once.
    stopping_ = true;
    {
      std::lock_guard lock(mutex_);
      if (context_ != nullptr) g_main_context_wakeup(context_);
    }
    thread_.join();
  }

  pid_t pid_ = -1;
  // Written only in the constructor, before a service thread can exist, and so read without the
  // lock.
  std::string address_;
  std::thread thread_;
  GMainContext* context_ = nullptr;
  std::atomic<bool> stopping_{false};
  // Guards context_, watcher_state_, items_ and shown_, which the service thread writes and the
  // test's thread reads.
  std::mutex mutex_;
  std::condition_variable changed_;
  int watcher_state_ = 0;  // 0 starting, 1 running, 2 failed
  std::vector<std::string> items_;
  std::vector<std::string> shown_;
};

}  // namespace corvalith::desktop::testing
