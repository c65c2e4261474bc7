#include "ziroraraz/encode/vst_filter_settings.hpp"

#include <string>

#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "vsthost/vst_slots.hpp"
#include "ziroraraz/graph/settings_read.hpp"

namespace corvalith::ziroraraz {
namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

VideoProfile parse_video_profile(std::string_view name) {
  if (base::eq_ignore_ascii_case(name, "baseline")) return VideoProfile::Baseline;
  if (base::eq_ignore_ascii_case(name, "main")) return VideoProfile::Main;
  return VideoProfile::High;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t pad = last ? (text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0) : 0;
    int v[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < 4 - pad; ++k) {
      v[k] = base64_value(text[i + k]);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t word = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                               (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    // Canonical: the bits the padding leaves unused are zero.
    if ((pad == 1 && (word & 0xFF) != 0) || (pad == 2 && (word & 0xFFFF) != 0)) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(word >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(word >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(word));
  }
  return out;
}

std::optional<audio_effect::Vst> read_vst_filter_settings(std::string_view source_name, std::string_view filter_name,
                                                          const json::Value& settings) {
  auto text = [&](const char* key) {
    return settings.is_object() ? std::string(base::trim(setting_text_or_empty(settings, key))) : std::string();
  };
  const auto path = text("path");
  const auto cid = text("cid");
  if (path.empty() || cid.empty()) return std::nullopt;
  auto state = decode_base64(text("state")).value_or(std::vector<std::uint8_t>{});
  vsthost::VstSlot slot{std::string(source_name), std::string(filter_name), path, cid, std::move(state)};
  const auto id = vsthost::register_vst_slot(std::move(slot));
  // The same file and class is the same plug-in when a graph is applied again.
  return audio_effect::Vst{path + "\n" + cid, id};
}

}  // namespace corvalith::ziroraraz
