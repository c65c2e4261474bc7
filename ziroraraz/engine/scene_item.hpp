// One item of a scene as the engine holds it: what it shows, where, and how.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziroraraz/gpu/effects/effect.hpp"
#include "ziroraraz/gpu/item_rect.hpp"
#include "ziroraraz/graph/engine_graph.hpp"
#include "ziroraraz/graph/nested_scene_walks.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

enum class Easing : std::uint8_t { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, Hold = 4 };

struct Keyframe {
  std::uint64_t time_ms = 0;
  float value = 0;
  Easing easing = Easing::Linear;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// Which placement value a track animates.
enum class AnimatedValue : std::uint8_t { X = 0, Y = 1, ScaleX = 2, ScaleY = 3, Rotation = 4, Opacity = 5 };

struct KeyframeTrack {
  AnimatedValue target = AnimatedValue::X;
  std::vector<Keyframe> points;
  bool looped = false;
  friend bool operator==(const KeyframeTrack&, const KeyframeTrack&) = default;
};

// The animated value at a time in ms, or none for a track without points.
[[nodiscard]] std::optional<float> keyframe_value(const KeyframeTrack& track, std::uint64_t time_ms);

// Audience byte: 0 both, 1 stream only, 2 recording only.
inline constexpr std::uint8_t kAudienceBoth = 0;
inline constexpr std::uint8_t kAudienceStream = 1;
inline constexpr std::uint8_t kAudienceRecording = 2;

struct SceneItem {
  std::vector<Effect> effects;
  std::optional<std::string> scene;  // a nested scene or group; absent: the item shows a source
  SourceId source_id = 0;
  ItemId item_id = 0;
  bool visible = true;
  std::uint8_t flags = 0;
  std::uint8_t audience = kAudienceBoth;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> group_size;  // present = a group
  GraphTransform placement;
  float opacity = 1.0F;
  ScaleFilter scale_filter = ScaleFilter::None;
  BlendMode blend = BlendMode::Normal;
  std::vector<KeyframeTrack> keyframes;
  // Every field, numbers exactly (a NaN never equals).
  friend bool operator==(const SceneItem&, const SceneItem&) = default;
};

template <>
struct SceneWalkItem<SceneItem> {
  static const std::optional<std::string>& nested(const SceneItem& i) { return i.scene; }
  static SourceId source(const SceneItem& i) { return i.source_id; }
  static ItemId id(const SceneItem& i) { return i.item_id; }
  static bool visible(const SceneItem& i) { return i.visible; }
  static ShowOn show(const SceneItem& i) {
    return i.audience == kAudienceStream      ? ShowOn::StreamOnly
           : i.audience == kAudienceRecording ? ShowOn::RecordingOnly
                                              : ShowOn::Both;
  }
  static bool followable(const SceneItem&) { return true; }
};

// The engine's item made from a graph item whose source ids are already the engine's.
[[nodiscard]] SceneItem scene_item_from_graph(const GraphItem& item);

}  // namespace corvalith::ziroraraz
