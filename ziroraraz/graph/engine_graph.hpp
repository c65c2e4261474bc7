// The engine's own scene graph: what the scene-collection reader makes of a scene
// document and hands to the graph apply. A plain value: no handles, no references
// into the document; sources are referred to by id, scenes and groups by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziroraraz/gpu/draw_item.hpp"
#include "ziroraraz/gpu/effects/effect.hpp"
#include "ziroraraz/gpu/item_rect.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"
#include "ziroraraz/graph/source_spec.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

enum class ShowOn : std::uint8_t { Both = 0, StreamOnly = 1, RecordingOnly = 2 };
// ScaleFilter and BlendMode are the compositor's (gpu/draw_item.hpp).

struct GraphSource {
  SourceSpec content;
  std::string name;
  std::vector<AudioEffect> audio_effects;
  std::optional<SourceAudio> audio;  // present exactly when the content carries sound
  SourceId id = 0;
  bool everywhere_main = false;
  bool everywhere_vertical = false;
};

struct GraphItem {
  std::vector<Effect> filters;
  std::vector<std::pair<std::string, std::uint64_t>> reserved;  // never filled by the reader
  std::optional<std::string> scene;  // the scene or group it shows
  GraphTransform transform;
  SourceId source = 0;  // 0 when it shows a scene or group
  ItemId id = 0;
  bool group = false;
  std::uint32_t group_width = 0;
  std::uint32_t group_height = 0;
  float reserved_factor = 1.0F;
  bool visible = true;
  bool own_filters = false;
  ShowOn show = ShowOn::Both;
  ScaleFilter scale_filter = ScaleFilter::None;
  BlendMode blend = BlendMode::Normal;
};

struct GraphScene {
  std::string name;
  std::vector<GraphItem> items;
};

struct SidechainLoop {
  std::string source;
  std::string sidechain;
  friend bool operator==(const SidechainLoop&, const SidechainLoop&) = default;
};

struct EngineGraph {
  std::vector<GraphSource> sources;
  std::vector<GraphScene> scenes;
  std::vector<std::string> group_names;
  std::vector<std::string> notes;
  std::vector<SidechainLoop> broken_sidechains;
  std::optional<std::string> program_scene;
  std::optional<std::string> top_layer_scene;
};

}  // namespace corvalith::ziroraraz
