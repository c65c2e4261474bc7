#include "obs/control/obs_stats.hpp"

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/json/value.hpp"
#include "obs/control/answer_fields.hpp"

namespace corvalith::obs {

CORVALITH_JSON_RECORD_FORM(ObsStats, "ObsStats", json::field("at", &ObsStats::at),
                           json::field("cpu_usage", &ObsStats::cpu_usage),
                           json::field("memory_usage", &ObsStats::memory_usage),
                           json::field("available_disk_space", &ObsStats::available_disk_space),
                           json::field("active_fps", &ObsStats::active_fps),
                           json::field("average_frame_render_time", &ObsStats::average_frame_render_time),
                           json::field("render_skipped_frames", &ObsStats::render_skipped_frames),
                           json::field("render_total_frames", &ObsStats::render_total_frames),
                           json::field("output_skipped_frames", &ObsStats::output_skipped_frames),
                           json::field("output_total_frames", &ObsStats::output_total_frames),
                           json::field("stream_bytes", &ObsStats::stream_bytes),
                           json::field("stream_skipped_frames", &ObsStats::stream_skipped_frames),
                           json::field("stream_total_frames", &ObsStats::stream_total_frames),
                           json::field("stream_congestion", &ObsStats::stream_congestion),
                           json::field("stream_active", &ObsStats::stream_active),
                           json::field("stream_reconnecting", &ObsStats::stream_reconnecting))

namespace {

constexpr std::uint64_t kU32 = 4'294'967'295ULL;

// All of GetStats' members, or the first that is missing or ill-typed.
Field<ObsStats> read_stats(const json::Value& d, std::uint64_t at) {
  ObsStats s;
  s.at = at;
  double* floats[] = {&s.cpu_usage, &s.memory_usage, &s.available_disk_space, &s.active_fps,
                      &s.average_frame_render_time};
  const char* float_names[] = {"cpuUsage", "memoryUsage", "availableDiskSpace", "activeFps",
                               "averageFrameRenderTime"};
  for (int i = 0; i < 5; ++i) {
    auto v = number_field(d, float_names[i]);
    if (!v) return std::unexpected(v.error());
    *floats[i] = *v;
  }
  std::uint64_t* counters[] = {&s.render_skipped_frames, &s.render_total_frames, &s.output_skipped_frames,
                               &s.output_total_frames};
  const char* counter_names[] = {"renderSkippedFrames", "renderTotalFrames", "outputSkippedFrames",
                                 "outputTotalFrames"};
  for (int i = 0; i < 4; ++i) {
    auto v = unsigned_field(d, counter_names[i], kU32);
    if (!v) return std::unexpected(v.error());
    *counters[i] = *v;
  }
  for (const char* name : {"webSocketSessionIncomingMessages", "webSocketSessionOutgoingMessages"}) {
    auto v = unsigned_field(d, name, UINT64_MAX);
    if (!v) return std::unexpected(v.error());
  }
  return s;
}

void take_stream(const json::Value& d, ObsStats& s) {
  auto bytes = unsigned_field(d, "outputBytes", UINT64_MAX);
  auto skipped = unsigned_field(d, "outputSkippedFrames", kU32);
  auto total = unsigned_field(d, "outputTotalFrames", kU32);
  auto congestion = number_field(d, "outputCongestion");
  auto active = bool_field(d, "outputActive");
  auto reconnecting = bool_field(d, "outputReconnecting");
  if (!bytes || !skipped || !total || !congestion || !active || !reconnecting) return;
  s.stream_bytes = *bytes;
  s.stream_skipped_frames = *skipped;
  s.stream_total_frames = *total;
  s.stream_congestion = *congestion;
  s.stream_active = *active;
  s.stream_reconnecting = *reconnecting;
}

}  // namespace

async::Task<ObsResult<ObsStats>> obs_get_stats(const ObsClient& client, std::uint64_t at) {
  auto answer = co_await client.request("GetStats");
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto stats = read_stats(*answer, at);
  if (!stats) co_return std::unexpected(classify_obs_error(std::move(stats.error())));
  auto stream = co_await client.request("GetStreamStatus");
  if (stream) take_stream(*stream, *stats);
  co_return std::move(*stats);
}

}  // namespace corvalith::obs
