// The stream history's outbox: one running record per platform for the
// stream live there, and the finished streams and viewer samples the relay
// has not received yet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/codec.hpp"
#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "core/model/money.hpp"

namespace corvalith::engine::history {

// The distinct chatters of a stream: a name read twice is held once.
struct ChatterSet {
  std::set<std::string> names;
  bool operator==(const ChatterSet&) const = default;
};

struct Track {
  std::string key;  // the platform, ":" and started_at
  std::int64_t started_at = 0;
  std::optional<std::string> title;
  std::optional<std::string> category;
  std::uint64_t viewers = 0;
  std::uint64_t peak_viewers = 0;
  std::uint64_t viewer_sum = 0;  // stops at the largest value rather than wrapping
  std::uint64_t viewer_readings = 0;
  std::uint64_t chat_lines = 0;
  ChatterSet chatters;
  std::uint64_t new_chatters = 0;
  std::uint64_t follows = 0;
  std::uint64_t subs = 0;
  std::vector<core::Money> tips;  // one total per currency
  std::map<std::string, std::uint64_t> platform_value;  // by unit: "bits", "kicks", ...
  std::int64_t last_sample_at = 0;
  std::int64_t last_seen = 0;
  bool operator==(const Track&) const = default;
};
CORVALITH_JSON_RECORD(Track);

namespace upload {

struct Stream {
  json::Value body;  // as it is sent
  bool operator==(const Stream&) const = default;
};
CORVALITH_JSON_RECORD(Stream);

struct Samples {
  std::string platform;
  std::string key;
  std::vector<std::pair<std::int64_t, std::uint64_t>> samples;  // (time, viewers)
  bool operator==(const Samples&) const = default;
};
CORVALITH_JSON_RECORD(Samples);

}  // namespace upload

struct Upload : std::variant<upload::Stream, upload::Samples> {
  using variant::variant;
};
CORVALITH_JSON_UNION(Upload);

struct Saved {
  std::map<std::string, Track> tracks;  // by platform name
  std::vector<Upload> queue;            // the front first
  bool operator==(const Saved&) const = default;
};
CORVALITH_JSON_RECORD(Saved);

}  // namespace corvalith::engine::history

namespace corvalith::json {

template <>
struct Codec<engine::history::ChatterSet> {
  static Status read(Deserializer& de, engine::history::ChatterSet& out);
  static void write(Serializer& s, const engine::history::ChatterSet& v);
};

}  // namespace corvalith::json
