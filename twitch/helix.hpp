// The Twitch connector's handle to Twitch: the shared sign-in plus the small
// caches the connector operations share (the ingest address, the broadcaster
// type, the poll permission flag). Copies share them. Every Helix call goes
// through `send_helix_request`, which adds the client id and bearer token,
// waits out a short rate limit (at most twice, at most 5 s each), renews a
// refused token once, and turns every failure into a `TwitchError`.
#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "connector/http/form_encoding.hpp"
#include "twitch/auth.hpp"
#include "twitch/twitch_error.hpp"

namespace corvalith::twitch {

// A value behind a lock held only to copy or replace it.
template <class T>
class Locked {
 public:
  [[nodiscard]] T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

struct IngestChoice {
  std::string address;
  std::chrono::steady_clock::time_point chosen_at;
};

inline constexpr std::chrono::seconds kIngestKeep{3600};

struct Helix {
  std::shared_ptr<Auth> auth;
  std::shared_ptr<Locked<std::optional<IngestChoice>>> ingest;
  std::chrono::steady_clock::duration ingest_keep = kIngestKeep;
  std::shared_ptr<Locked<std::optional<std::string>>> broadcaster_type;
  std::shared_ptr<std::atomic<bool>> poll_scope_missing;
};

[[nodiscard]] Helix new_helix(std::shared_ptr<Auth> auth);

// "Helix { auth: Auth { client_id: .. }, ingest: .., ... }": no token.
[[nodiscard]] std::string fmt(const Helix& helix);

using HelixResult = std::expected<json::Value, TwitchError>;

// `path` follows the Helix base as written ("/users"); the answer is the
// document (JSON null for 204).
[[nodiscard]] async::Task<HelixResult> send_helix_request(const Helix& helix, std::string method, std::string path,
                                                          connector::http::QueryPairs query,
                                                          std::optional<json::Value> body);

// The channel is neither affiliate nor partner (a poll refusal said so).
void clear_broadcaster_type(const Helix& helix);

}  // namespace corvalith::twitch
