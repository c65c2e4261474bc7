/*
 * Reads ducking and loudness from the scene document, limits their values and sends one command
 * for each. Source names are resolved to ids through the engine state, and ids from the graph's
 * ducking are added after the document's own. Both commands go out even when the document sets
 * neither, so an earlier setting doesn't linger.
 */
#include "ziroraraz/engine/sound/audio_mix_settings.hpp"

#include <algorithm>

#include "ziroraraz/engine/engine_shared.hpp"

namespace corvalith::ziroraraz {
namespace {

const json::Value* member_object(const json::Value* v, const char* key) {
  // Accepts null so that lookups can be chained: a missing outer object makes the inner lookup
  // null too.
  if (v == nullptr || !v->is_object()) return nullptr;
  const auto it = v->find(key);
  if (it == v->end() || !it->is_object()) return nullptr;
  return &*it;
}

std::optional<double> number_member(const json::Value& v, const char* key) {
  const auto it = v.find(key);
  if (it == v.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Keeps the order of `from` and skips ids already in `into` or claimed by `other`.
void append_missing(std::vector<SourceId>& into, const std::vector<SourceId>& from, const std::vector<SourceId>& other) {
  for (auto id : from) {
    if (std::ranges::find(into, id) == into.end() && std::ranges::find(other, id) == other.end()) into.push_back(id);
  }
}

}  // namespace

std::vector<SourceId> resolve_ducking_names(EngineShared& shared, const json::Value& audio, std::string_view member) {
  std::vector<SourceId> out;
  const auto* ducking = member_object(&audio, "ducking");
  if (ducking == nullptr) return out;
  const auto list = ducking->find(std::string(member));
  if (list == ducking->end() || !list->is_array()) return out;
  std::lock_guard guard(shared.lock);
  for (const auto& name : *list) {
    if (!name.is_string()) continue;
    const auto it = shared.state.source_ids_by_name.find(name.get<std::string>());
    // Unknown names are dropped, while a name listed twice gives its id twice.
    if (it != shared.state.source_ids_by_name.end()) out.push_back(it->second.first);
  }
  return out;
}

void apply_audio_mix_settings(EngineShared& shared, const json::Value& document,
                              const std::optional<DuckingConfig>& graph_ducking) {
  const auto* audio = member_object(member_object(&document, "corvalith"), "audio");
  // Without a ducking object in the document, the graph's configuration is sent unchanged, or none
  // if there is none.
  std::optional<DuckingConfig> ducking = graph_ducking;
  if (audio != nullptr && member_object(audio, "ducking") != nullptr) {
    DuckingConfig config;
    config.voices = resolve_ducking_names(shared, *audio, "voices");
    config.music = resolve_ducking_names(shared, *audio, "music");
    const auto depth = number_member(audio->at("ducking"), "depth_db");
    // A depth of -60 becomes -40 and 0 becomes -3; a missing or non-numeric one takes the default.
    config.depth_db = depth ? std::clamp(static_cast<float>(*depth), -40.0F, -3.0F) : kDefaultDuckingDepthDb;
    config.threshold_db = kDuckingThresholdDb;
    if (graph_ducking) {
      // The document's lists come first: a graph voice it names as music stays music.
      append_missing(config.voices, graph_ducking->voices, config.music);
      // Runs after the voices are complete, so an id that the graph lists as both, and the
      // document doesn't name, ends up a voice only.
      append_missing(config.music, graph_ducking->music, config.voices);
    }
    ducking = std::move(config);
  }
  audio_command::SetLoudness loudness{0, -14};
  if (audio != nullptr) {
    if (const auto target = number_member(*audio, "loudness_lufs")) {
      loudness = {1, std::clamp(static_cast<float>(*target), -30.0F, -8.0F)};
    }
  }
  if (!shared.send_audio) return;
  shared.send_audio(audio_command::SetDucking{std::move(ducking)});
  shared.send_audio(loudness);
}

}  // namespace corvalith::ziroraraz
