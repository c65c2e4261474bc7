// The hosted chat bot's saved state: switched on or not, the version and hash
// of the configuration pushed last, the last synchronisation and failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/box.hpp"
#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::engine::cloud_bot {

struct Saved {
  bool enabled = false;
  std::int64_t version = 0;
  std::optional<std::string> pushed_hash;
  std::optional<std::int64_t> synced_at;
  std::int64_t counters_seen = 0;
  json::Box<json::Value> error;  // a stored null is no failure, never a value
  bool operator==(const Saved&) const = default;
};
CORVALITH_JSON_RECORD(Saved);

}  // namespace corvalith::engine::cloud_bot
