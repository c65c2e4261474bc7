// The whole go-live state as GET /golive answers it: the local ingest, the
// external OBS's link, both pictures' figures, every destination's row, the
// encode plan against this computer's budget, the last upload check, the
// vertical cut with the FFmpeg it needs, and the saved choices beside them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "engine/ffmpeg/ffmpeg_state.hpp"
#include "golive/cut_state.hpp"
#include "golive/destination_view.hpp"
#include "golive/encode_plan_view.hpp"
#include "golive/golive_config.hpp"
#include "golive/obs_link_view.hpp"
#include "golive/stream_stats.hpp"
#include "golive/limits/upload_measurement.hpp"

namespace corvalith::engine {

struct CutView {
  golive::VerticalSource source = golive::VerticalSource::Canvas;
  golive::CutConfig config;
  std::optional<golive::CutState> state;  // none: the cutter has no state
  FfmpegState ffmpeg;
};

struct GoLiveView {
  std::optional<std::string> ingest;  // the local ingest's address for an external OBS
  golive::ObsSetupStatus obs;
  bool live = false;
  golive::StreamStats stats;
  bool vertical_live = false;
  golive::StreamStats vertical_stats;
  // Why the main stream reaches nobody: every main destination failed, or all
  // of them only reconnect; none while one sends.
  std::optional<std::string> main_failure;
  std::optional<std::string> main_reconnect;
  std::vector<golive::DestinationView> destinations;
  std::vector<golive::EncodeGroupView> encode_groups;
  golive::EncodeBudgetCheck encode_budget;
  std::optional<golive::UploadMeasurement> upload;  // none: no check was made
  bool protect = false;
  bool aitum_ok = false;
  CutView cut;
  golive::Advanced advanced;
  bool auto_quality = false;
};

// Every member is written; an absent one as null.
[[nodiscard]] json::Value cut_view_to_json(const CutView& cut);
[[nodiscard]] json::Value golive_view_to_json(const GoLiveView& view);
// The saved configuration after a change, every member written.
[[nodiscard]] json::Value golive_config_to_json(const golive::GoLiveConfig& config);

}  // namespace corvalith::engine
