/*
 * Turns the engine's state at one moment into the lists the compositor draws. layout_canvas
 * chooses what fills a canvas, then gets its items from build_scene_draw_list, or from morph
 * during a Move. Both rest on build_draw_item, which calls itself for the items of a nested scene.
 * An item that can't be drawn comes back as nothing and is left out of its list, so a list may be
 * shorter than its scene. The state is only read, and no lock is taken here, so it must not change
 * until the call returns.
 */
#include "ziroraraz/engine/frame/draw_items.hpp"

#include "ziroraraz/clock.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

// Audience 0 matches on either side: an item for 1 is drawn when 0 or 1 is asked, and left out
// when 2 is.
bool counts_for(std::uint8_t item_audience, std::uint8_t asked) {
  return item_audience == 0 || asked == 0 || item_audience == asked;
}

bool source_on_card(const EngineState& state, SourceId id) {
  const auto it = state.sources.find(id);
  return it != state.sources.end() && it->second.on_card;
}

// A scene with no shown time, or one later than `now`, counts as just shown; without that test the
// unsigned subtraction would wrap to a huge time. Shown at 100 s, a scene is at 2500 ms when `now`
// is 102.5 s.
std::uint64_t scene_elapsed_ms(const EngineState& state, const std::string& scene, std::uint64_t now) {
  const auto it = state.scene_shown_at.find(scene);
  if (it == state.scene_shown_at.end()) return 0;
  return now > it->second ? (now - it->second) / kNanosPerMilli : 0;
}

SceneItem builtin_item() {
  SceneItem item;
  item.placement.alignment = kAlignLeft | kAlignTop;
  return item;
}

// Depth 0, because morph only passes items standing directly in a scene, so each has the full
// nesting allowance.
std::optional<DrawItem> morph_item(const EngineState& state, const SceneItem& item, std::uint64_t elapsed,
                                   std::uint32_t w, std::uint32_t h, std::uint8_t audience) {
  return build_draw_item(state, item, elapsed, 0, w, h, audience);
}

bool item_counts(const SceneItem& item, std::uint8_t audience) {
  if (!item.visible) return false;
  if (audience == 0) return true;
  return item.audience == 0 || item.audience == audience;
}

bool same_content(const SceneItem& a, const SceneItem& b) { return a.source_id == b.source_id && a.scene == b.scene; }

// `t` is the eased progress, 0 for the old scene and 1 for the new. Items only in the old scene
// fade out and come first in the list, under the new scene's items, which keep their own order.
std::vector<DrawItem> morph(const EngineState& state, const std::string& old_scene,
                            const std::optional<std::string>& new_scene, std::uint64_t now, float t, std::uint32_t w,
                            std::uint32_t h, std::uint8_t audience) {
  // Lets items_of return a reference for a missing scene too; a local empty list would be gone by
  // the time it is read.
  static const std::vector<SceneItem> kNone;
  auto items_of = [&](const std::optional<std::string>& name) -> const std::vector<SceneItem>& {
    if (!name) return kNone;
    const auto it = state.scenes.find(*name);
    return it == state.scenes.end() ? kNone : it->second;
  };
  const auto& old_items = items_of(old_scene);
  const auto& new_items = items_of(new_scene);
  const auto old_elapsed = scene_elapsed_ms(state, old_scene, now);
  const auto new_elapsed = new_scene ? scene_elapsed_ms(state, *new_scene, now) : 0;
  // The first match wins, so two new items showing the same source both glide from the same old
  // item.
  auto match_in = [&](const SceneItem& item, const std::vector<SceneItem>& others) -> const SceneItem* {
    for (const auto& o : others) {
      if (counts_for(o.audience, audience) && o.visible && same_content(item, o)) return &o;
    }
    return nullptr;
  };
  std::vector<DrawItem> out;
  for (const auto& o : old_items) {
    // An old item with a counterpart is left to the loop below, or it would be drawn twice.
    if (!item_counts(o, audience) || match_in(o, new_items) != nullptr) continue;
    if (auto d = morph_item(state, o, old_elapsed, w, h, audience)) {
      // Scales the item's own opacity: 0.8 at t = 0.25 becomes 0.6.
      d->opacity *= 1 - t;
      out.push_back(std::move(*d));
    }
  }
  auto lerp = [t](float a, float b) { return a + (b - a) * t; };
  for (const auto& n : new_items) {
    if (!item_counts(n, audience)) continue;
    auto d = morph_item(state, n, new_elapsed, w, h, audience);
    if (!d) continue;
    const auto* m = match_in(n, old_items);
    std::optional<DrawItem> from;
    if (m != nullptr) from = morph_item(state, *m, old_elapsed, w, h, audience);
    if (from) {
      // Only the numbers below are blended. Content, effects, alignment and bounds type are the
      // new item's from the first picture on.
      auto& p = d->placement;
      const auto& q = from->placement;
      p.x = lerp(q.x, p.x);
      p.y = lerp(q.y, p.y);
      // Blended as a plain number: from 350 to 10 it passes 180 half way.
      p.rotation = lerp(q.rotation, p.rotation);
      p.scale_x = lerp(q.scale_x, p.scale_x);
      p.scale_y = lerp(q.scale_y, p.scale_y);
      p.bounds_width = lerp(q.bounds_width, p.bounds_width);
      p.bounds_height = lerp(q.bounds_height, p.bounds_height);
      d->opacity = lerp(from->opacity, d->opacity);
    } else {
      d->opacity *= t;
    }
    out.push_back(std::move(*d));
  }
  return out;
}

}  // namespace

// Slow at both ends and symmetric: 0.1 gives 0.004 and 0.9 gives 0.996.
float move_ease(float x) {
  if (x < 0.5F) return 4 * x * x * x;
  return (x - 1) * (2 * x - 2) * (2 * x - 2) + 1;
}

std::optional<DrawItem> build_draw_item(const EngineState& state, const SceneItem& item, std::uint64_t elapsed_ms,
                                        std::uint32_t depth, std::uint32_t width, std::uint32_t height,
                                        std::uint8_t audience) {
  // Animated values go into copies, so the stored item keeps its own.
  GraphTransform t = item.placement;
  float opacity = item.opacity;
  // A track replaces the value and doesn't add to it, and of two tracks for one target the later
  // one wins. A track without a value leaves the item's own in place.
  for (const auto& track : item.keyframes) {
    const auto v = keyframe_value(track, elapsed_ms);
    if (!v) continue;
    switch (track.target) {
      case AnimatedValue::X: t.x = *v; break;
      case AnimatedValue::Y: t.y = *v; break;
      case AnimatedValue::ScaleX: t.scale_x = *v; break;
      case AnimatedValue::ScaleY: t.scale_y = *v; break;
      case AnimatedValue::Rotation: t.rotation = *v; break;
      case AnimatedValue::Opacity: opacity = *v; break;
    }
  }
  DrawItem out;
  if (!item.scene) {
    const auto it = state.sources.find(item.source_id);
    if (it == state.sources.end() || !it->second.on_card) return std::nullopt;
    out.content = Texture{item.source_id, it->second.picture_width, it->second.picture_height, false};
  } else {
    // This also ends the recursion of a scene that contains itself.
    if (depth >= kDeepestNesting) return std::nullopt;
    const auto scene = state.scenes.find(*item.scene);
    if (scene == state.scenes.end()) return std::nullopt;
    std::vector<DrawItem> kept;
    for (const auto& child : scene->second) {
      if (!child.visible || !counts_for(child.audience, audience)) continue;
      // Children run on the outer scene's elapsed time, not on the time their own scene was last
      // shown.
      if (auto d = build_draw_item(state, child, elapsed_ms, depth + 1, width, height, audience)) {
        kept.push_back(std::move(*d));
      }
    }
    // A scene whose items all belong to the other side gives nothing, not an empty picture.
    if (kept.empty() && scene_has_items_elsewhere(state, *item.scene, depth, audience)) return std::nullopt;
    // Both sides must be set: a box of 0 x 50 counts as none.
    if (item.group_size && item.group_size->first != 0 && item.group_size->second != 0) {
      out.content = Group{std::move(kept), item.group_size->first, item.group_size->second};
    } else {
      // A group saved without its box (OBS 29 writes 0 x 0 and works the box out as it
      // loads) shows its items where they stand, as OBS does, instead of nothing.
      out.content = NestedScene{std::move(kept), width, height};
    }
  }
  for (const auto& e : item.effects) {
    // While the second picture an effect reads is not on the card, only that effect is dropped;
    // the item is still drawn.
    if (const auto* m = std::get_if<effects::MaskBlend>(&e); m != nullptr && !source_on_card(state, m->picture)) continue;
    if (const auto* r = std::get_if<effects::RemoveBackground>(&e);
        r != nullptr && !source_on_card(state, r->person_mask)) {
      continue;
    }
    // The clock is written into a copy, since the item belongs to the state.
    auto copy = e;
    if (auto* s = std::get_if<effects::Scroll>(&copy)) s->clock_ms = elapsed_ms;
    if (auto* s = std::get_if<effects::ShaderEffect>(&copy)) s->clock_ms = elapsed_ms;
    out.effects.push_back(std::move(copy));
  }
  out.placement = t;
  // Keyframes may go past the range: a value of 1.5 is drawn as 1.
  out.opacity = std::clamp(opacity, 0.0F, 1.0F);
  out.srgb_off = false;
  out.linear_light = true;
  out.scale_filter = item.scale_filter;
  out.blend_mode = item.blend;
  return out;
}

std::vector<DrawItem> build_scene_draw_list(const EngineState& state, const std::string& scene, std::uint64_t now_ns,
                                            std::uint32_t width, std::uint32_t height, std::uint8_t audience) {
  std::vector<DrawItem> out;
  const auto it = state.scenes.find(scene);
  if (it == state.scenes.end()) return out;
  const auto elapsed = scene_elapsed_ms(state, scene, now_ns);
  for (const auto& item : it->second) {
    if (!item.visible || !counts_for(item.audience, audience)) continue;
    if (auto d = build_draw_item(state, item, elapsed, 0, width, height, audience)) out.push_back(std::move(*d));
  }
  return out;
}

// A named scene is drawn alone, without stinger, transition or top layer. Otherwise a stinger goes
// before a transition, and the program stands when neither runs.
CanvasLayout layout_canvas(const EngineState& state, std::uint32_t width, std::uint32_t height,
                           const std::optional<std::string>& scene, std::uint64_t now, std::uint8_t audience) {
  if (scene) return SingleLayout{build_scene_draw_list(state, *scene, now, width, height, audience), width, height};
  const auto& program = state.on_air_scene;
  auto program_list = [&] {
    return program ? build_scene_draw_list(state, *program, now, width, height, audience) : std::vector<DrawItem>{};
  };
  CanvasLayout layout = SingleLayout{{}, width, height};
  const auto& tr = state.transition;
  if (const auto& st = state.stinger) {
    std::vector<DrawItem> items;
    // At switch_ns itself the program already shows. end_ns isn't read here: the video stays in
    // the layout for as long as the record is set.
    if (now < st->switch_ns) {
      if (st->from) items = build_scene_draw_list(state, *st->from, now, width, height, audience);
    } else {
      items = program_list();
    }
    auto video = builtin_item();
    video.source_id = kStingerSourceId;
    // Stretched over the canvas, so a video of another size still covers the cut.
    video.placement.bounds_type = BoundsType::Stretch;
    video.placement.bounds_width = static_cast<float>(width);
    video.placement.bounds_height = static_cast<float>(height);
    // Added last, to lie over the scene. Until the video has a picture on the card, the scene
    // shows without it.
    if (auto d = build_draw_item(state, video, 0, 0, width, height, audience)) items.push_back(std::move(*d));
    layout = SingleLayout{std::move(items), width, height};
  } else if (tr && now < tr->start_ns + tr->duration_ns) {
    // A start still ahead counts as progress 0 instead of wrapping.
    const auto elapsed = now > tr->start_ns ? now - tr->start_ns : 0;
    // Guards against 0 / 0. Otherwise 125 ms into 500 ms gives 0.25.
    const float x = tr->duration_ns == 0 ? 1.0F
                                         : static_cast<float>(static_cast<double>(elapsed) /
                                                              static_cast<double>(tr->duration_ns));
    // Move gives one list, its items gliding on a single canvas; the other kinds hand over both
    // scenes and the progress without easing.
    if (std::holds_alternative<transitions::Move>(tr->kind)) {
      layout = SingleLayout{morph(state, tr->from, program, now, move_ease(x), width, height, audience), width, height};
    } else {
      TransitionFrame f;
      f.scene_a = build_scene_draw_list(state, tr->from, now, width, height, audience);
      f.scene_b = program_list();
      f.width = width;
      f.height = height;
      f.kind = tr->kind;
      f.progress = x;
      layout = std::move(f);
    }
  } else {
    layout = SingleLayout{program_list(), width, height};
  }
  // Left out when it is the program itself, which would draw it twice.
  if (state.top_layer_scene && (!program || *program != *state.top_layer_scene)) {
    auto top = builtin_item();
    top.scene = state.top_layer_scene;
    if (auto d = build_draw_item(state, top, scene_elapsed_ms(state, *state.top_layer_scene, now), 0, width, height,
                                 audience)) {
      if (auto* single = std::get_if<SingleLayout>(&layout)) {
        // Comes after the stinger's video, so it stays above that too.
        single->items.push_back(std::move(*d));
      } else {
        auto& f = std::get<TransitionFrame>(layout);
        // In both pictures, so it is there throughout the transition. The copy must come first, as
        // the next line moves the item away.
        f.scene_a.push_back(*d);
        f.scene_b.push_back(std::move(*d));
      }
    }
  }
  return layout;
}

}  // namespace corvalith::ziroraraz
