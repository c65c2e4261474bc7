// The obs-websocket server's shared state, held by the engine so that the
// server's supervisor, its sessions and the engine's event conversion meet in one
// place that lives as long as the engine: a change signal, the event broadcast,
// two shared records, the session counters, the note of a start from the
// routes, the wrong-password throttle and the server task slot, each behind
// its own lock. What each part means belongs to the server; here it is only
// kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/async/runtime.hpp"
#include "base/async/watch.hpp"
#include "base/json/value.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kObswsEventCapacity = 256;

// One obs-websocket event: its subscription tag and its JSON text.
struct ObswsEvent {
  std::uint64_t tag = 0;
  std::shared_ptr<const std::string> text;
};

struct ObswsSessionCounters {
  std::uint64_t sessions_opened = 0;
  std::uint64_t sessions_open = 0;
  std::uint64_t requests = 0;
};

// Whether the server was started from the routes, and the note it left.
struct ObswsRouteStart {
  bool started_from_routes = false;
  std::optional<std::string> note;
};

class ObswsHub {
 public:
  ObswsHub();
  ObswsHub(const ObswsHub&) = delete;
  ObswsHub& operator=(const ObswsHub&) = delete;

  // The change signal; the hub keeps no receiver of its own.
  void signal_change(std::uint64_t value) { changed_.send(value); }
  [[nodiscard]] async::WatchReceiver<std::uint64_t> subscribe_changes() const { return changed_.subscribe(); }

  // Nobody listening drops the event.
  void publish(ObswsEvent event) { (void)events_.send(std::move(event)); }
  [[nodiscard]] async::BroadcastReceiver<ObswsEvent> subscribe_events() { return events_.subscribe(); }

  [[nodiscard]] std::vector<json::Value> shared_list() const { return shared_list_.get(); }
  void set_shared_list(std::vector<json::Value> list) { shared_list_.set(std::move(list)); }
  [[nodiscard]] std::optional<json::Value> shared_value() const { return shared_value_.get(); }
  void set_shared_value(std::optional<json::Value> value) { shared_value_.set(std::move(value)); }

  [[nodiscard]] ObswsSessionCounters counters() const { return counters_.get(); }
  template <class F>
  auto update_counters(F&& f) {
    return counters_.update(std::forward<F>(f));
  }

  [[nodiscard]] ObswsRouteStart route_start() const { return route_start_.get(); }
  void set_route_start(ObswsRouteStart start) { route_start_.set(std::move(start)); }

  // The wrong passwords of each client device.
  [[nodiscard]] std::uint32_t wrong_passwords(std::string_view device) const;
  // The device's count after this one.
  std::uint32_t record_wrong_password(std::string_view device);
  void forget_wrong_passwords(std::string_view device);

  // The running listener task, when there is one.
  [[nodiscard]] bool has_server_task() const;
  void set_server_task(async::AbortHandle task) { server_task_.set(std::move(task)); }
  [[nodiscard]] std::optional<async::AbortHandle> take_server_task() { return server_task_.exchange(std::nullopt); }

 private:
  async::WatchSender<std::uint64_t> changed_;
  async::Broadcast<ObswsEvent> events_{kObswsEventCapacity};
  LockedValue<std::vector<json::Value>> shared_list_;
  LockedValue<std::optional<json::Value>> shared_value_;
  LockedValue<ObswsSessionCounters> counters_;
  LockedValue<ObswsRouteStart> route_start_;
  LockedValue<std::map<std::string, std::uint32_t, std::less<>>> wrong_passwords_;
  LockedValue<std::optional<async::AbortHandle>> server_task_;
};

}  // namespace corvalith::engine
