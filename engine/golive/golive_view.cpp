/*
 * Builds the go-live answer as JSON, key by key, from a view the caller has already filled; no
 * engine state is read here. The cut's object is built by its own function and nested whole, while
 * the saved configuration goes through the general conversion.
 */
#include "engine/golive/golive_view.hpp"

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {

json::Value cut_view_to_json(const CutView& cut) {
  json::Value out = json::Value::object();
  out["source"] = json::to_value(cut.source);
  out["config"] = json::to_value(cut.config);
  // Assigned without a test for a value: an empty optional becomes null and its key stays, so
  // readers can count on finding it.
  out["state"] = json::to_value(cut.state);
  out["ffmpeg"] = ffmpeg_state_to_json(cut.ffmpeg);
  return out;
}

json::Value golive_view_to_json(const GoLiveView& view) {
  json::Value out = json::Value::object();
  out["ingest"] = json::to_value(view.ingest);
  out["obs"] = golive::obs_setup_status_to_json(view.obs);
  out["live"] = view.live;
  out["stats"] = golive::stream_stats_to_json(view.stats);
  out["vertical_live"] = view.vertical_live;
  out["vertical_stats"] = golive::stream_stats_to_json(view.vertical_stats);
  out["main_failure"] = json::to_value(view.main_failure);
  out["main_reconnect"] = json::to_value(view.main_reconnect);
  out["destinations"] = golive::destination_views_to_json(view.destinations);
  out["encode_groups"] = json::to_value(view.encode_groups);
  out["encode_budget"] = json::to_value(view.encode_budget);
  out["upload"] = json::to_value(view.upload);
  out["protect"] = view.protect;
  out["aitum_ok"] = view.aitum_ok;
  // The cut has its own `state` and `config` keys, so it stays nested rather than merged into this
  // object.
  out["cut"] = cut_view_to_json(view.cut);
  out["advanced"] = json::to_value(view.advanced);
  out["auto_quality"] = view.auto_quality;
  return out;
}

json::Value golive_config_to_json(const golive::GoLiveConfig& config) { return json::to_value(config); }

}  // namespace corvalith::engine
