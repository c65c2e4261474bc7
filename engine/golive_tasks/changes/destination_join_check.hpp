// Whether a destination turned on or changed mid-stream can join the encodes
// that already run. A live encode is never restarted or changed for a
// newcomer, since every other destination on it would notice: when the
// newcomer doesn't fit what is on air, it waits for the next stream, and the
// sentence says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "golive/golive_config.hpp"
#include "golive/stream_stats.hpp"

namespace corvalith::engine {

// What is on air as the destination would find it, and where the proposed
// list's plan puts it.
struct JoinFacts {
  bool studio_streaming = false;  // the Studio sends the stream (else an external OBS)
  bool session_active = false;
  bool main_live = false;
  bool vertical_live = false;
  bool light_live = false;
  // The header of the hub of the destination's own picture.
  golive::StreamStats header;
  bool vertical_from_canvas = false;  // `vertical_source` is "canvas"
  bool vertical_canvas_on = false;    // the Studio says its vertical canvas is on
  std::optional<std::uint32_t> profile_kbps;  // the stored video profile's
  bool profile_b_frames = false;
  std::optional<std::uint32_t> bitrate_cap;
  bool whip_ready = false;
  bool ignore_service_limits = false;  // of the proposed configuration
  // From the proposed list's plan: the destination is planned on the lighter
  // stream; its group; its feed is a group other than "main" whose hub is live.
  bool planned_light = false;
  std::optional<std::string> planned_group;
  bool feed_group_live = false;
};

// None when `d` can join (or there is nothing to join); else one sentence
// that begins with `label`.
[[nodiscard]] std::optional<std::string> join_refusal(const golive::DestinationConfig& d, const std::string& label,
                                                      const JoinFacts& facts);

// The same for the engine's stream now, `d` being one of `proposed`.
[[nodiscard]] std::optional<std::string> destination_join_check(const Engine& engine,
                                                                const std::vector<golive::DestinationConfig>& proposed,
                                                                const golive::DestinationConfig& d);

}  // namespace corvalith::engine
