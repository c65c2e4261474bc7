// The obs-websocket server's shared state, held by the engine so that the
// supervisor, the listeners, the sessions and the event task meet in one place
// that lives as long as the engine and survives every restart of the server:
// the server generation, the event broadcast, the two connection limits, the
// restart lock and the running listener, the status, the identified-session
// count with the event task's wake-up, the wrong-password table and the event
// task's slot. What each part means belongs to the server; here it is kept.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/async/notify.hpp"
#include "base/async/runtime.hpp"
#include "base/async/semaphore.hpp"
#include "base/async/watch.hpp"
#include "engine/locked_value.hpp"
#include "engine/obsws/obsws_throttle.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kObswsEventCapacity = 256;
inline constexpr std::size_t kObswsConnections = 8;
inline constexpr std::size_t kObswsUnidentified = 3;

// One obs-websocket event: its subscription category and its finished JSON text.
struct ObswsEvent {
  std::uint64_t category = 0;
  std::string text;
};

// What the remote-control view shows of the server.
struct ObswsStatus {
  bool running = false;
  std::optional<std::string> error;  // why it isn't running, for the user
  bool operator==(const ObswsStatus&) const = default;
};

// The running listener: its stop signal and its task.
struct ObswsListener {
  async::WatchSender<bool> stop;
  async::AbortHandle task;
};

class ObswsHub {
 public:
  ObswsHub();
  ObswsHub(const ObswsHub&) = delete;
  ObswsHub& operator=(const ObswsHub&) = delete;

  // The server generation: raised by every restart pass; sessions of an older
  // one close.
  std::uint64_t raise_generation();
  [[nodiscard]] std::uint64_t generation() const { return generation_.get(); }
  [[nodiscard]] async::WatchReceiver<std::uint64_t> subscribe_generation() const { return generation_.subscribe(); }

  // Nobody listening drops the event; the text is shared by every receiver.
  void publish(ObswsEvent event) { (void)events_.send(std::move(event)); }
  [[nodiscard]] async::BroadcastReceiver<ObswsEvent> subscribe_events() { return events_.subscribe(); }

  async::Semaphore& connection_slots() { return connections_; }
  async::Semaphore& unidentified_slots() { return unidentified_; }
  async::Mutex& restart_lock() { return restart_lock_; }

  [[nodiscard]] std::optional<ObswsListener> take_listener() { return listener_.exchange(std::nullopt); }
  // After the shut-down a new listener is stopped at once.
  void put_listener(ObswsListener listener);

  // A session's task, held so that the shut-down can end it; after the
  // shut-down it is aborted at once.
  void keep_session(async::AbortHandle session);

  [[nodiscard]] ObswsStatus status() const { return status_.get(); }
  void set_status(ObswsStatus status) { status_.set(std::move(status)); }

  [[nodiscard]] std::uint64_t identified_sessions() const { return identified_.load(); }
  void session_identified() { identified_.fetch_add(1); }
  void identified_session_ended() { identified_.fetch_sub(1); }

  // Wakes the event task so that it samples the Studio at once.
  void wake() { wakeup_.raise(); }
  async::Notify& wakeup() { return wakeup_; }

  // The wrong-password throttle, kept across restarts of the server.
  template <class F>
  auto with_wrong_passwords(F&& f) {
    return wrong_passwords_.update(std::forward<F>(f));
  }

  // Starts `start()` as the event task unless one is running already or the
  // shut-down has begun.
  template <class Start>
  void ensure_event_task(Start&& start) {
    event_task_.update([&](std::optional<async::AbortHandle>& slot) {
      if (closed_.load() || (slot && !slot->is_finished())) return;
      slot = start();
    });
  }

  // At the engine's shut-down: the listener, the event task and every session
  // hold the engine and wait on this hub, so they are ended here and waited for
  // up to `limit`: the listener first, so that it starts no session after the
  // others were ended. The tasks still running then.
  std::size_t end_tasks(std::chrono::milliseconds limit);

 private:
  async::WatchSender<std::uint64_t> generation_;
  async::Broadcast<ObswsEvent> events_{kObswsEventCapacity};
  async::Semaphore connections_{kObswsConnections};
  async::Semaphore unidentified_{kObswsUnidentified};
  async::Mutex restart_lock_;
  LockedValue<std::optional<ObswsListener>> listener_;
  LockedValue<ObswsStatus> status_;
  std::atomic<std::uint64_t> identified_{0};
  async::Notify wakeup_;
  LockedValue<WrongPasswordTable> wrong_passwords_;
  LockedValue<std::optional<async::AbortHandle>> event_task_;
  LockedValue<std::vector<async::AbortHandle>> sessions_;
  std::atomic<bool> closed_{false};
};

}  // namespace corvalith::engine
