/*
 * Builds the pipelines for drawing items, transitions and effects when they are first asked for,
 * and keeps them in the compositor's maps for later calls with the same key. Each getter holds its
 * map's mutex from the lookup to the insert, so two threads can't build the same pipeline twice,
 * but a second caller waits while one is built. Items are keyed by filter, blend mode, target
 * format and whether they blend; transitions and effects by shader entry and format. Only item
 * pipelines use blend_state.
 */
#include "ziroraraz/gpu/compositor_state.hpp"
#include "ziroraraz/gpu/shader_table.hpp"

namespace corvalith::ziroraraz {

namespace {
constexpr vk::BlendState kOver{{VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD},
                               {VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD}};
}  // namespace

// Turns a blend mode into the card's fixed blending. separate_alpha matters only to Subtract,
// Lighten and Darken, where alpha is then added instead of going through the colour's operation.
vk::BlendState blend_state(BlendMode mode, bool separate_alpha) {
  using F = VkBlendFactor;
  auto comp = [](F s, F d, VkBlendOp op) { return vk::BlendComponent{s, d, op}; };
  const F one = VK_BLEND_FACTOR_ONE;
  const VkBlendOp alpha_add = VK_BLEND_OP_ADD;
  switch (mode) {
    case BlendMode::Normal: return kOver;
    case BlendMode::Additive:
      return {comp(one, one, VK_BLEND_OP_ADD), comp(one, one, VK_BLEND_OP_ADD)};
    // Reverse subtract is what is there minus the item: 0.7 under 0.2 leaves 0.5. With alpha
    // treated the same way, an opaque item on an opaque canvas leaves alpha 0.
    case BlendMode::Subtract:
      return {comp(one, one, VK_BLEND_OP_REVERSE_SUBTRACT),
              comp(one, one, separate_alpha ? alpha_add : VK_BLEND_OP_REVERSE_SUBTRACT)};
    // s + d * (1 - s), so 0.5 on 0.5 gives 0.75.
    case BlendMode::Screen:
      return {comp(one, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR, VK_BLEND_OP_ADD),
              comp(one, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD)};
    // s * d + d * (1 - a): an opaque 0.5 on 0.8 gives 0.4, and where the item is fully transparent
    // the canvas stays as it was.
    case BlendMode::Multiply:
      return {comp(VK_BLEND_FACTOR_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD),
              comp(VK_BLEND_FACTOR_DST_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD)};
    // Max and min ignore the blend factors, so the ones here have no effect.
    case BlendMode::Lighten:
      return {comp(one, one, VK_BLEND_OP_MAX), comp(one, one, separate_alpha ? alpha_add : VK_BLEND_OP_MAX)};
    case BlendMode::Darken:
      return {comp(one, one, VK_BLEND_OP_MIN), comp(one, one, separate_alpha ? alpha_add : VK_BLEND_OP_MIN)};
  }
  return kOver;
}

// The filter picks the fragment entry by its place in kEntries; numbers from 6 up use fs_default.
std::shared_ptr<vk::Pipeline> get_item_pipeline(Compositor& c, std::uint8_t filter,
                                                BlendMode blend, bool srgb, bool blended) {
  static constexpr const char* kEntries[] = {"fs_default", "fs_bicubic", "fs_lanczos",
                                             "fs_area", "fs_area_upscale", "fs_lowres"};
  std::lock_guard lock(c.item_mutex);
  auto key = std::make_tuple(filter, static_cast<std::uint8_t>(blend), srgb, blended);
  if (auto it = c.item_pipelines.find(key); it != c.item_pipelines.end()) return it->second;
  vk::PipelineDesc d{c.item_layout, shader_spirv("draw", "vs"),
                     shader_spirv("draw", kEntries[filter < 6 ? filter : 0]), srgb ? kSrgb : kRaw};
  if (blended) d.blend = blend_state(blend, c.options.separate_alpha);
  // Two pairs of floats a vertex, at bytes 0 and 8. The stride, offsets and locations must change
  // together with the item vertices and the shader's inputs.
  d.vertex_stride = 16;
  d.attributes = {{0, VK_FORMAT_R32G32_SFLOAT, 0}, {1, VK_FORMAT_R32G32_SFLOAT, 8}};
  d.label = "item";
  auto p = c.device->create_pipeline(d);
  c.item_pipelines.emplace(key, p);
  return p;
}

// The entry names the fragment shader's function. Unlike items, no vertex attributes are
// described, so the vertex shader gets no vertex data from a buffer.
std::shared_ptr<vk::Pipeline> get_transition_pipeline(Compositor& c, const std::string& entry,
                                                      bool srgb) {
  std::lock_guard lock(c.transition_mutex);
  auto key = std::make_pair(entry, srgb);
  if (auto it = c.transition_pipelines.find(key); it != c.transition_pipelines.end()) return it->second;
  // Its pass covers a target nothing was drawn on: over-blending would add nothing.
  vk::PipelineDesc d{c.transition_layout, shader_spirv("transition", "vs"),
                     shader_spirv("transition", entry), srgb ? kSrgb : kRaw};
  d.label = "transition";
  auto p = c.device->create_pipeline(d);
  c.transition_pipelines.emplace(key, p);
  return p;
}

// Works as get_transition_pipeline does, with its own layout, map and mutex, so building an effect
// doesn't hold up transitions.
std::shared_ptr<vk::Pipeline> get_effect_pipeline(Compositor& c, const std::string& entry,
                                                  bool srgb) {
  std::lock_guard lock(c.effect_mutex);
  auto key = std::make_pair(entry, srgb);
  if (auto it = c.effect_pipelines.find(key); it != c.effect_pipelines.end()) return it->second;
  // Every effect pass fills a fresh target whole: over-blending would add nothing.
  vk::PipelineDesc d{c.effect_layout, shader_spirv("effects", "vs"), shader_spirv("effects", entry),
                     srgb ? kSrgb : kRaw};
  d.label = "effect";
  auto p = c.device->create_pipeline(d);
  c.effect_pipelines.emplace(key, p);
  return p;
}

}  // namespace corvalith::ziroraraz
