/*
 * Evaluates animated placement values over time and turns graph items into the engine's scene
 * items. A lookup finds the two keyframes around a time, then eases between their values.
 */
#include "ziroraraz/engine/scene_item.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

float ease(Easing e, float u) {
  switch (e) {
    case Easing::Linear: return u;
    case Easing::EaseIn: return u * u * u;
    case Easing::EaseOut: {
      const float v = 1 - u;
      return 1 - v * v * v;
    }
    case Easing::EaseInOut:
      if (u < 0.5F) return 4 * u * u * u;
      // Both halves meet at 0.5 when u is 0.5, so there is no jump.
      return (u - 1) * (2 * u - 2) * (2 * u - 2) + 1;
    case Easing::Hold: return u >= 1 ? 1.0F : 0.0F;
  }
  return u;
}

}  // namespace

std::optional<float> keyframe_value(const KeyframeTrack& track, std::uint64_t t) {
  const auto& p = track.points;
  if (p.empty()) return std::nullopt;
  const auto last = p.back().time_ms;
  // With a last point at 1000 ms, 2500 becomes 500, and 1000 itself becomes 0, the start again. A
  // last time of 0 would divide by zero.
  if (track.looped && last > 0) t %= last;
  if (t <= p.front().time_ms) return p.front().value;
  if (t >= last) return p.back().value;
  // Points must be in rising time order: the search stops at the first one not before `t`.
  std::size_t i = 1;
  while (i < p.size() && p[i].time_ms < t) ++i;
  if (i >= p.size()) return p.back().value;
  const auto span = p[i].time_ms - p[i - 1].time_ms;
  const float u = span == 0 ? 1.0F
                            : std::min(1.0F, static_cast<float>(t - p[i - 1].time_ms) / static_cast<float>(span));
  // The later point's easing shapes the span: from 0 to 10 with EaseIn, halfway gives 10 * 0.125 =
  // 1.25.
  return p[i - 1].value + (p[i].value - p[i - 1].value) * ease(p[i].easing, u);
}

SceneItem scene_item_from_graph(const GraphItem& item) {
  SceneItem out;
  out.effects = item.filters;
  out.scene = item.scene;
  out.source_id = item.source;
  out.item_id = item.id;
  out.visible = item.visible;
  out.audience = static_cast<std::uint8_t>(item.show);
  if (item.group) out.group_size = std::make_pair(item.group_width, item.group_height);
  out.placement = item.transform;
  out.scale_filter = item.scale_filter;
  out.blend = item.blend;
  return out;
}

}  // namespace corvalith::ziroraraz
