/*
 * Builds the health answer as one JSON object from the settings, the encoder catalogue and, with a
 * running engine, its statistics. When the state has no settings it takes them from
 * profile_file_settings, so it can answer with no Studio open.
 */
#include "studio/host/reads/health_snapshot.hpp"

#include <string>
#include <utility>

#include "studio/host/reads/engine_stats_snapshot.hpp"
#include "studio/kinds/kind_offer.hpp"
#include "studio/lifecycle/encoder_choice.hpp"
#include "studio/lifecycle/studio_status.hpp"
#include "studio/system/singletons.hpp"

namespace corvalith::studio {

namespace {

// The one encoder that runs on the processor alone.
constexpr std::string_view kSoftwareEncoder = "obs_x264";

json::Value encoder_list() {
  json::Value list = json::Value::array();
  for (auto& e : studio_kind_catalogue().encoders) {
    // Compared before the id is moved out on the next line, after which its text can't be relied
    // on.
    const bool hardware = e.id != kSoftwareEncoder;
    list.push_back(json::Value{{"id", std::move(e.id)}, {"name", std::move(e.name)}, {"hardware", hardware}});
  }
  return list;
}

json::Value engine_stats(Stage& stage) {
  auto held = stage.engine.read();
  // Null both when the read gives nothing and when the cell holds no engine.
  if (!held || !**held) return json::Value();
  // The sample lives in the stage, so calls within a second of each other get the same rate.
  return engine_stats_to_json(
      gpu_usage_snapshot(***held, stage.canvas.frame_rate, gpu_use_percent(), stage.fps_sample));
}

}  // namespace

json::Value health_snapshot(StudioState& state, const std::filesystem::path& data_folder) {
  const auto settings = state.settings ? *state.settings : profile_file_settings(state, data_folder);
  json::Value out = json::Value::object();
  out["studio_running"] = state.stage != nullptr;
  out["renderer"] = state.engine_label;
  out["encoders"] = encoder_list();
  out["video_encoder"] = normalize_encoder_id(settings).encoder;
  out["sample_rate"] = settings.sample_rate;
  out["monitoring"] = settings.monitoring ? json::Value(settings.monitoring->first) : json::Value();
  out["canvas"] = std::to_string(settings.width) + "x" + std::to_string(settings.height);
  out["fps"] = settings.fps;
  out["stats"] = state.stage ? engine_stats(*state.stage) : json::Value();
  return out;
}

}  // namespace corvalith::studio
