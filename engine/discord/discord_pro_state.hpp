// The Discord perks feature's outbox: perk events and stream-end notices the
// hosted Discord bot has not received yet, what it knows of the live streams,
// and its next sequence number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine::discord::pro {

struct Queued {
  std::uint64_t seq = 0;
  json::Value event;  // in the form it is sent
  bool operator==(const Queued&) const = default;
};
CORVALITH_JSON_RECORD(Queued);

struct LiveRun {
  std::int64_t started_at = 0;
  std::uint64_t peak = 0;
  std::int64_t seen_at = 0;
  bool operator==(const LiveRun&) const = default;
};
CORVALITH_JSON_RECORD(LiveRun);

struct Saved {
  bool go_live = false;
  std::vector<Queued> queue;  // oldest first
  std::vector<Queued> ends;   // oldest first
  std::map<std::string, LiveRun> live;
  std::uint64_t next_seq = 0;
  bool operator==(const Saved&) const = default;
};
CORVALITH_JSON_RECORD(Saved);

}  // namespace corvalith::engine::discord::pro
