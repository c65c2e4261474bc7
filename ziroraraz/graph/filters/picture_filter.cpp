/*
 * Turns one filter object into effects on the owner's list, matching masks, shader effects and
 * background removal by id and handing other ids to read_effect_settings. Masks and background
 * removal need a second picture, so they add a companion source to the graph and tie it to the
 * effect through an id taken from next_id. That counter is the caller's, so later calls go on from
 * where this one stopped.
 */
#include "ziroraraz/graph/filters/picture_filter.hpp"

#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "ziroraraz/graph/filters/effect_settings.hpp"
#include "ziroraraz/graph/filters/shader_effect_settings.hpp"
#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {
namespace {

float srgb_to_linear(float c) {
  return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}

std::uint8_t mask_mode(const Value& s) {
  const auto type = setting_text_or_empty(s, "type");
  if (type == "mask_alpha_filter.effect") return 0;
  if (type == "blend_mul_filter.effect") return 2;
  if (type == "blend_add_filter.effect") return 3;
  if (type == "blend_sub_filter.effect") return 4;
  return 1;
}

// A JSON integer clamped, else the default (unsigned values of 2^63 or more too).
std::int64_t integer_in(const Value& s, std::string_view key, std::int64_t fallback, std::int64_t lo,
                        std::int64_t hi) {
  const auto v = setting_integer(s, key);
  // The fallback is returned unclamped, so callers must pass one already inside lo..hi.
  return v ? std::clamp(*v, lo, hi) : fallback;
}

GraphSource companion(SourceSpec content, std::string name, SourceId id) {
  GraphSource g;
  g.content = std::move(content);
  g.name = std::move(name);
  g.id = id;
  return g;
}
}  // namespace

bool read_picture_filter(const json::Value& filter, std::string_view owner, SourceId& next_id,
                         std::vector<Effect>& effects, EngineGraph& graph, const GraphReadServices& services) {
  // Only an explicit false switches a filter off; a missing "enabled" goes on. The id is not
  // looked at yet, so a switched-off filter of any kind returns true.
  if (setting_bool(filter, "enabled") == std::optional<bool>(false)) return true;
  const auto id = kind_of(filter);
  static const Value kNull;
  const Value* settings_ptr = member(filter, "settings");
  const Value& s = settings_ptr != nullptr ? *settings_ptr : kNull;
  const auto display = setting_text(filter, "name").value_or(id);

  if (id == "mask_filter" || id == "mask_filter_v2") {
    const auto path = setting_text_or_empty(s, "image_path");
    if (path.empty()) {
      // Leaves before next_id is used, so a mask without a picture spends no id.
      graph.notes.push_back(fmt::format("{}: the filter {} (no picture chosen)", owner, id));
      return true;
    }
    effects::MaskBlend m;
    m.mode = mask_mode(s);
    const auto tint = setting_color(s, "color", 0xFFFFFF);
    // Red sits in the lowest byte: 0x0000FF gives r = 1, g = 0, b = 0.
    float r = static_cast<float>(tint & 0xFF) / 255.0F;
    float g = static_cast<float>((tint >> 8) & 0xFF) / 255.0F;
    float b = static_cast<float>((tint >> 16) & 0xFF) / 255.0F;
    float opacity = 1;
    if (id == "mask_filter_v2") {
      r = srgb_to_linear(r);
      g = srgb_to_linear(g);
      b = srgb_to_linear(b);
      opacity = setting_number(s, "opacity", 1);
    } else {
      // Here opacity is a percentage, so 50 becomes 0.5; mask_filter_v2 holds the fraction itself.
      opacity = setting_number(s, "opacity", 100) / 100.0F;
    }
    m.tint = {r, g, b, opacity};
    m.stretch = setting_bool(s, "stretch") == std::optional<bool>(true);
    // The effect and its companion must carry the same id, so next_id goes up only after both have
    // taken it.
    m.picture = next_id;
    graph.sources.push_back(companion(spec::Image{path, false}, fmt::format("{}: {}", owner, display), next_id));
    ++next_id;
    effects.emplace_back(m);
    return true;
  }
  if (id == "corvalith_shader") {
    auto custom = read_shader_effect(s, services.shader);
    if (!custom) {
      graph.notes.push_back(fmt::format("{}: the shader effect \"{}\" ({})", owner, display, custom.error()));
      return true;
    }
    effects.emplace_back(std::move(*custom));
    return true;
  }
  if (id == "corvalith_remove_background") {
    effects::RemoveBackground rb;
    rb.person_mask = next_id;
    graph.sources.push_back(
        companion(spec::ExternalPicture{320, 180}, fmt::format("{}: {}", owner, display), next_id));
    ++next_id;
    const auto mode = setting_integer(s, "mode");
    rb.blur = mode && *mode > 0;
    // Out-of-range integers are pulled in: a blur of 150 becomes 100, and a soft of 60 becomes 40,
    // then 0.4.
    rb.blur_radius = static_cast<float>(integer_in(s, "blur", 24, 2, 100));
    rb.soft_edge = static_cast<float>(integer_in(s, "soft", 10, 0, 40)) / 100.0F;
    effects.emplace_back(rb);
    return true;
  }
  if (auto e = read_effect_settings(id, s, services.load_lut)) {
    effects.push_back(std::move(*e));
    return true;
  }
  return false;
}

}  // namespace corvalith::ziroraraz
