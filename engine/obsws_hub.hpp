// The obs-websocket server's shared state, held by the engine so that the
// server's supervisor, its sessions and the engine's event conversion meet in one
// place that lives as long as the engine. What each part means belongs to the
// server; here it is only made.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/async/runtime.hpp"
#include "base/async/watch.hpp"
#include "base/json/declare.hpp"
#include "base/json/value.hpp"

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

struct ObswsHub {
  ObswsHub();
  ObswsHub(const ObswsHub&) = delete;
  ObswsHub& operator=(const ObswsHub&) = delete;

  async::WatchSender<std::uint64_t> changed;
  async::Broadcast<ObswsEvent> events{kObswsEventCapacity};

  std::mutex shared_list_mutex;
  std::vector<json::Value> shared_list;
  std::mutex shared_value_mutex;
  std::optional<json::Value> shared_value;

  std::mutex counters_mutex;
  ObswsSessionCounters counters;

  std::mutex route_start_mutex;
  bool started_from_routes = false;
  std::optional<std::string> route_start_note;

  std::mutex throttle_mutex;
  std::map<std::string, std::uint32_t> wrong_passwords;  // by client device

  std::mutex server_task_mutex;
  std::optional<async::AbortHandle> server_task;
};

}  // namespace corvalith::engine

namespace corvalith::store {
class SecretStore;
}

namespace corvalith::engine {

// The obs-websocket server's password salt and secret (a password equivalent):
// kept in the secret store under this entry, never in the "obsws" settings row,
// which packs and backups carry.
inline constexpr std::string_view kObswsSecretEntry = "obsws-secret";

struct ObswsCredentials {
  std::string salt;
  std::string secret;
  bool operator==(const ObswsCredentials&) const = default;
};
CORVALITH_JSON_RECORD(ObswsCredentials);

// Nothing when none was saved or the saved entry can't be read as credentials;
// the keychain's own failure as its text.
std::expected<std::optional<ObswsCredentials>, std::string> load_obsws_credentials(const store::SecretStore& secrets);
std::expected<void, std::string> save_obsws_credentials(store::SecretStore& secrets, const ObswsCredentials& creds);

}  // namespace corvalith::engine
