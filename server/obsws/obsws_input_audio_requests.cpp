#include "server/obsws/obsws_input_audio_requests.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "base/json/finite_number.hpp"
#include "server/obsws/obsws_studio.hpp"

namespace corvalith::server {

namespace {

using Result = engine::ObswsResult<json::Value>;
using json::finite_or_null;

constexpr std::array<std::string_view, 13> kTypes{
    "GetInputMute",           "SetInputMute",            "ToggleInputMute",          "GetInputVolume",
    "SetInputVolume",         "GetInputAudioBalance",    "SetInputAudioBalance",     "GetInputAudioSyncOffset",
    "SetInputAudioSyncOffset", "GetInputAudioMonitorType", "SetInputAudioMonitorType", "GetInputAudioTracks",
    "SetInputAudioTracks",
};

struct MonitorName {
  std::string_view obs;
  std::string_view word;
};
constexpr std::array<MonitorName, 3> kMonitors{{
    {"OBS_MONITORING_TYPE_NONE", "off"},
    {"OBS_MONITORING_TYPE_MONITOR_ONLY", "only_me"},
    {"OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT", "me_and_stream"},
}};

double number_or(const json::Value& state, std::string_view key, double fallback) {
  const auto& v = data_member(state, key);
  return v.is_number() ? v.get<double>() : fallback;
}

engine::ObswsRequestError bad_type(std::string_view comment) {
  return engine::obsws_request_error(engine::kObswsInvalidRequestFieldType, comment);
}

// The source's audio state; a source the Studio hasn't is 600.
async::Task<Result> input_audio_state(const engine::EngineRef& engine, std::string name) {
  auto host = obsws_studio_host(*engine);
  if (!host) co_return std::unexpected(no_studio_host());
  auto reading = host->run_command(studio::command::SourceAudio{std::move(name)});
  auto state = co_await std::move(reading);
  if (!state) {
    if (state.error().find("no source") != std::string::npos) {
      co_return std::unexpected(engine::obsws_not_found(engine::ObswsMissing::Input));
    }
    co_return std::unexpected(studio_failure(std::move(state.error())));
  }
  if (state->is_null()) co_return std::unexpected(engine::obsws_not_found(engine::ObswsMissing::Input));
  co_return std::move(*state);
}

// The request's change, read and checked before the state is looked at.
engine::ObswsResult<studio::AudioPatch> read_patch(std::string_view type, const json::Value& data) {
  studio::AudioPatch patch;
  if (type == "SetInputVolume") {
    double db = 0;
    if (!data_member(data, "inputVolumeDb").is_null()) {
      auto given = require_number(data, "inputVolumeDb");
      if (!given) return std::unexpected(std::move(given.error()));
      if (!(*given >= -100 && *given <= 26)) return std::unexpected(field_out_of_range("`inputVolumeDb` must be from -100 to 26."));
      db = *given;
    } else {
      auto mul = require_number(data, "inputVolumeMul");
      if (!mul) return std::unexpected(std::move(mul.error()));
      if (!(*mul >= 0 && *mul <= 20)) return std::unexpected(field_out_of_range("`inputVolumeMul` must be from 0 to 20."));
      db = volume_db_from_multiplier(*mul);
    }
    patch.volume_db = static_cast<float>(db);
  } else if (type == "SetInputAudioBalance") {
    auto balance = require_number(data, "inputAudioBalance");
    if (!balance) return std::unexpected(std::move(balance.error()));
    if (!(*balance >= 0 && *balance <= 1)) return std::unexpected(field_out_of_range("`inputAudioBalance` must be from 0.0 to 1.0."));
    patch.balance = static_cast<float>(*balance);
  } else if (type == "SetInputAudioSyncOffset") {
    auto given = require_value(data, "inputAudioSyncOffset");
    if (!given) return std::unexpected(std::move(given.error()));
    auto ms = engine::obsws_field_type(signed_id(*given), engine::ObswsField::InputAudioSyncOffset);
    if (!ms) return std::unexpected(std::move(ms.error()));
    if (*ms < -950 || *ms > 20000) return std::unexpected(field_out_of_range("`inputAudioSyncOffset` must be from -950 to 20000 ms."));
    patch.sync_ms = *ms;
  } else if (type == "SetInputAudioMonitorType") {
    auto name = require_string(data, "monitorType");
    if (!name) return std::unexpected(std::move(name.error()));
    const auto* found = std::ranges::find_if(kMonitors, [&](const MonitorName& m) { return m.obs == *name; });
    if (found == kMonitors.end()) return std::unexpected(bad_type("Invalid `monitorType`."));
    patch.monitor = std::string(found->word);
  } else if (type == "SetInputAudioTracks") {
    auto given = require_value(data, "inputAudioTracks");
    if (!given) return std::unexpected(std::move(given.error()));
    if (!given->is_object()) {
      return std::unexpected(bad_type("`inputAudioTracks` must be an object mapping track numbers to booleans."));
    }
    std::vector<std::uint32_t> tracks;
    for (std::uint32_t n = 1; n <= 6; ++n) {
      const auto& chosen = data_member(*given, std::to_string(n));
      if (chosen.is_null() && !given->contains(std::to_string(n))) continue;
      if (!chosen.is_boolean()) return std::unexpected(bad_type("Track values must be booleans."));
      if (chosen.get<bool>()) tracks.push_back(n);
    }
    patch.tracks = std::move(tracks);
  }
  return patch;
}

json::Value state_answer(std::string_view type, const json::Value& state) {
  if (type == "GetInputMute") {
    const auto& muted = data_member(state, "muted");
    return json::Value{{"inputMuted", muted.is_boolean() && muted.get<bool>()}};
  }
  if (type == "GetInputVolume") {
    const double db = number_or(state, "volume_db", 0.0);
    return json::Value{{"inputVolumeDb", finite_or_null(db)},
                       {"inputVolumeMul", finite_or_null(volume_multiplier(db))}};
  }
  if (type == "GetInputAudioBalance") {
    return json::Value{{"inputAudioBalance", finite_or_null(number_or(state, "balance", 0.5))}};
  }
  if (type == "GetInputAudioSyncOffset") {
    return json::Value{{"inputAudioSyncOffset", signed_id(data_member(state, "sync_ms")).value_or(0)}};
  }
  if (type == "GetInputAudioMonitorType") {
    const auto& word = data_member(state, "monitor");
    std::string_view name = kMonitors[0].obs;
    for (const auto& m : kMonitors) {
      if (word.is_string() && word.get_ref<const std::string&>() == m.word) name = m.obs;
    }
    return json::Value{{"monitorType", std::string(name)}};
  }
  // GetInputAudioTracks
  const auto& tracks = data_member(state, "tracks");
  json::Value out = json::Value::object();
  for (std::uint64_t n = 1; n <= 6; ++n) {
    bool on = false;
    if (tracks.is_array()) {
      on = std::ranges::any_of(tracks, [n](const json::Value& t) { return t.is_number_unsigned() && t.get<std::uint64_t>() == n; });
    }
    out[std::to_string(n)] = on;
  }
  return json::Value{{"inputAudioTracks", std::move(out)}};
}

}  // namespace

bool is_input_audio_request(std::string_view type) { return std::ranges::find(kTypes, type) != kTypes.end(); }

double volume_multiplier(double db) { return db <= -100 ? 0.0 : std::pow(10.0, db / 20.0); }

double volume_db_from_multiplier(double mul) {
  if (mul == 0) return -100;
  return std::max(20.0 * std::log10(mul), -100.0);
}

async::Task<Result> handle_input_audio_request(engine::EngineRef engine, std::string type, json::Value data) {
  auto resolving = resolve_input(engine, data);
  auto name = co_await std::move(resolving);
  if (!name) co_return std::unexpected(std::move(name.error()));
  const bool mute = type == "SetInputMute" || type == "ToggleInputMute";
  if (type.starts_with("Get")) {
    auto reading = input_audio_state(engine, *name);
    auto state = co_await std::move(reading);
    if (!state) co_return std::unexpected(std::move(state.error()));
    co_return state_answer(type, *state);
  }
  studio::AudioPatch patch;
  if (!mute) {
    auto read = read_patch(type, data);
    if (!read) co_return std::unexpected(std::move(read.error()));
    patch = std::move(*read);
  }
  auto reading = input_audio_state(engine, *name);
  auto state = co_await std::move(reading);
  if (!state) co_return std::unexpected(std::move(state.error()));
  if (mute) {
    bool muted = false;
    if (type == "ToggleInputMute") {
      const auto& now = data_member(*state, "muted");
      muted = !(now.is_boolean() && now.get<bool>());
    } else {
      auto given = require_bool(data, "inputMuted");
      if (!given) co_return std::unexpected(std::move(given.error()));
      muted = *given;
    }
    patch.muted = muted;
    patch.mute_both = true;
  }
  auto changing = run_studio_command(engine, studio::command::SetSourceAudio{*name, std::move(patch)});
  auto changed = co_await std::move(changing);
  if (!changed) co_return std::unexpected(std::move(changed.error()));
  if (type == "ToggleInputMute") co_return json::Value{{"inputMuted", *patch.muted}};
  co_return nullptr;
}

}  // namespace corvalith::server
