#include "core/labels/label_config_check.hpp"

#include <fmt/format.h>

#include "base/json/error.hpp"
#include "base/json/value.hpp"
#include "base/text/utf8.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

namespace {

constexpr std::string_view kZones[] = {"UTC", "Asia/Tokyo", "Asia/Kolkata", "Europe/London", "Europe/Berlin",
                                       "America/New_York", "America/Chicago", "America/Los_Angeles",
                                       "Australia/Sydney"};
constexpr std::string_view kTextAnims[] = {"none", "wave", "wiggle", "bounce", "pop", "type", "glow", "cascade",
                                           "pop_wave", "decode", "shine", "neon", "rgb", "stretch", "spin", "slice",
                                           "flow", "liquid", "fade_up", "zoom_in", "flip_in", "slide_in", "word_rise"};
constexpr std::string_view kTextLoops[] = {"none", "wave", "wiggle", "bounce", "jello", "rubberband", "swing",
                                           "tada", "heartbeat", "pulse", "wobble", "shake", "float", "halo"};

using Result = std::expected<LabelOptions, std::string>;

std::string joined(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) out += (k ? ", " : "") + std::string(names[k]);
  return out;
}

bool valid_theme(std::string_view t) {
  if (t.empty() || t.size() > 40) return false;
  for (char c : t) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  }
  return true;
}

std::optional<std::string> check_anim_name(const json::Value& config, std::string_view key,
                                           std::span<const std::string_view> names) {
  const auto it = config.find(key);
  if (it == config.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return fmt::format("config.{}: must be text.", key);
  const auto& s = it->get_ref<const std::string&>();
  for (auto n : names) {
    if (n == s) return std::nullopt;
  }
  return fmt::format("config.{}: \"{}\" isn't one of {}.", key, base::take_chars(s, 40), joined(names));
}

}  // namespace

std::span<const std::string_view> supported_time_zones() { return kZones; }

bool is_supported_time_zone(std::string_view name) {
  for (auto z : kZones) {
    if (z == name) return true;
  }
  return false;
}

Result validate_label_config(const json::Value& config) {
  const auto fail = [](std::string text) { return Result(std::unexpect, std::move(text)); };
  if (!config.is_object()) return fail("config: must be an object.");
  const auto source = config.find("source");
  if (source == config.end() || !source->is_string()) return fail("config.source: pick a label source.");
  const auto& source_name = source->get_ref<const std::string&>();
  if (!parse_label_source(source_name)) return fail(fmt::format("config.source: unknown label source '{}'.", source_name));

  if (const auto t = config.find("template"); t != config.end()) {
    if (!t->is_string()) return fail("config.template: must be text.");
    const auto& text = t->get_ref<const std::string&>();
    if (base::count_chars(text) > 240) return fail("config.template: can be up to 240 characters.");
    if (auto parts = parse_template(text); !parts)
      return fail(fmt::format("config.template: {}.", template_error_text(parts.error())));
  }
  if (const auto t = config.find("theme"); t != config.end()) {
    if (!t->is_string()) return fail("config.theme: must be text.");
    if (!valid_theme(t->get_ref<const std::string&>())) return fail("config.theme: use a valid theme id.");
  }
  if (auto p = check_anim_name(config, "text_anim", kTextAnims)) return fail(std::move(*p));
  if (auto p = check_anim_name(config, "text_loop", kTextLoops)) return fail(std::move(*p));

  auto options = read_label_options(config);
  if (!options) return fail(fmt::format("config: invalid label options ({}).", json::to_text(options.error())));
  const LabelOptions& o = *options;
  if (o.timezone && !is_supported_time_zone(*o.timezone))
    return fail(fmt::format("config.timezone: unsupported timezone '{}'.", *o.timezone));
  if (o.timezone_offset_min < -720 || o.timezone_offset_min > 840)
    return fail("config.timezone_offset_min: must be -720 to 840 minutes.");
  if (o.train_window_s < 10 || o.train_window_s > 3600) return fail("config.train_window_s: must be 10 to 3600 seconds.");
  if (o.train_step_s < 1 || o.train_step_s > 600) return fail("config.train_step_s: must be 1 to 600 seconds.");
  if (o.train_max_s < 10 || o.train_max_s > 7200) return fail("config.train_max_s: must be 10 to 7200 seconds.");
  if (o.train_max_s < o.train_window_s) return fail("config.train_max_s: must be at least train_window_s.");
  if (o.train_threshold < 1 || o.train_threshold > 50) return fail("config.train_threshold: must be 1 to 50 events.");
  return std::move(*options);
}

std::string label_template_error_text(const TemplateError& error) {
  return "config.template: " + template_error_text(error) + ".";
}

std::string label_options_error_text(const json::Error& error) {
  return "config: invalid label options (" + error.message + ").";
}

}  // namespace corvalith::core
