/*
 * Reads two kinds of saved settings: a profile name becomes an enum value, and a VST filter's JSON
 * becomes a registered slot plus the effect that refers to it by id.
 */
#include "ziroraraz/encode/vst_filter_settings.hpp"

#include <string>

#include "base/text/ascii.hpp"
#include "base/text/base64.hpp"
#include "base/text/whitespace.hpp"
#include "vsthost/vst_slots.hpp"
#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {

VideoProfile parse_video_profile(std::string_view name) {
  if (base::eq_ignore_ascii_case(name, "baseline")) return VideoProfile::Baseline;
  if (base::eq_ignore_ascii_case(name, "main")) return VideoProfile::Main;
  return VideoProfile::High;
}

std::optional<audio_effect::Vst> read_vst_filter_settings(std::string_view source_name, std::string_view filter_name,
                                                          const json::Value& settings) {
  // A document that isn't an object gives empty text for each key, so the check on path and cid
  // below turns it away too.
  auto text = [&](const char* key) {
    return settings.is_object() ? std::string(base::trim(setting_text_or_empty(settings, key))) : std::string();
  };
  const auto path = text("path");
  const auto cid = text("cid");
  if (path.empty() || cid.empty()) return std::nullopt;
  const std::string bytes = base::decode_base64(text("state")).value_or(std::string());
  std::vector<std::uint8_t> state(bytes.begin(), bytes.end());
  // path and cid are copied into the slot, not moved, because the effect's key below is built from
  // them.
  vsthost::VstSlot slot{std::string(source_name), std::string(filter_name), path, cid, std::move(state)};
  const auto id = vsthost::register_vst_slot(std::move(slot));
  // The same file and class is the same plug-in when a graph is applied again.
  return audio_effect::Vst{path + "\n" + cid, id};
}

}  // namespace corvalith::ziroraraz
