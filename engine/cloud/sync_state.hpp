// Cloud sync's progress between runs: switched on or not, the position of the
// next request for changed documents, what it last saw of each document, and
// the last sync time and failure.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json/box.hpp"
#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"

namespace corvalith::engine {

struct Seen {
  std::int64_t version = 0;
  std::string hash;
  bool operator==(const Seen&) const = default;
};
CORVALITH_JSON_RECORD(Seen);

struct SyncState {
  bool enabled = false;
  bool use_cloud_overlays = false;
  std::int64_t since = 0;
  std::map<std::string, Seen> docs;  // by document key
  std::optional<std::int64_t> last_sync_at;
  json::Box<json::Value> last_error;  // as it was stored; none when there is no error
  std::vector<std::string> notes;
  std::map<std::string, std::string> cloud_urls;
  bool operator==(const SyncState&) const = default;
};
CORVALITH_JSON_RECORD(SyncState);

}  // namespace corvalith::engine
