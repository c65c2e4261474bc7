// The stream schedule: the planned streams with their stream info, platforms,
// reminder lead and the platform broadcasts made for them. Stored as one JSON
// array; the reader checks no value (an empty id or a past start loads as is).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/platform.hpp"
#include "core/show/stream_info.hpp"

namespace corvalith::core {

struct PlatformBroadcast {
  std::string platform;
  std::optional<std::string> id;
  std::optional<std::string> url;
  std::optional<std::string> note;
  bool operator==(const PlatformBroadcast&) const = default;
};
CORVALITH_JSON_RECORD(PlatformBroadcast);

struct ScheduledStream {
  std::string id;
  StreamInfo info;
  std::vector<Platform> platforms;  // may be empty and may name one twice
  std::int64_t start_ms = 0;
  std::uint32_t remind_minutes = 0;
  bool reminded = false;
  std::vector<PlatformBroadcast> broadcasts;
  bool operator==(const ScheduledStream&) const = default;
};
CORVALITH_JSON_RECORD(ScheduledStream);

// By start, earliest first; streams that start together keep their stored order.
[[nodiscard]] std::vector<ScheduledStream> schedule_by_start(std::vector<ScheduledStream> streams);

}  // namespace corvalith::core
