/*
 * Checks a whole settings value against fixed ranges and lists, and answers with the sentence of
 * the first rule that fails. video_settings_limits wraps first_broken, which walks the rules in a
 * set order and returns early, so when several members are wrong the earlier rule is reported.
 * Nothing is changed or clamped. The rule sentences are string literals, which lets an error
 * outlive the settings it was made from.
 */
#include "studio/settings/video_settings_limits.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "studio/settings/shortcut_actions.hpp"

namespace corvalith::studio {

namespace {

template <class T>
bool one_of(const T& v, std::initializer_list<T> allowed) {
  return std::ranges::find(allowed, v) != allowed.end();
}

// Separate from one_of because there a std::string and a list of literals would deduce two
// different types for T. Views also compare without building strings.
bool one_of_texts(std::string_view v, std::initializer_list<std::string_view> allowed) {
  return std::ranges::find(allowed, v) != allowed.end();
}

// Both ends are included: for 128 to 7680, 128 passes, while 126 and 129 do not.
bool even_within(std::uint32_t v, std::uint32_t low, std::uint32_t high) { return v % 2 == 0 && v >= low && v <= high; }

// Judges the form of an id, 1 to 128 ASCII characters, not whether such an encoder exists. The
// spelled-out ranges keep the result independent of the locale.
bool is_encoder_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  return std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

std::optional<std::string_view> first_broken(const StudioSettings& s) {
  if (!one_of_texts(s.encoder, {"hardware", "software"})) return "encoder: hardware or software.";
  // Track 1 is refused although it is a track number; 0 means off and skips the range.
  if (s.twitch_vod_track != 0 && (s.twitch_vod_track < 2 || s.twitch_vod_track > 6))
    return "twitch_vod_track: 0 (off) or an audio track from 2 to 6.";
  if (s.video_kbps < 500 || s.video_kbps > 60000) return "video_kbps: 500 to 60000.";
  if (s.keyframe_s > 10) return "keyframe_s: 0 (auto) to 10.";
  if (!one_of_texts(s.profile, {"high", "main", "baseline"})) return "profile: high, main or baseline.";
  if (!one_of_texts(s.scale_filter, {"bilinear", "bicubic", "lanczos", "area"}))
    return "scale_filter: bilinear, bicubic, lanczos or area.";
  if (s.scale && !(even_within((*s.scale)[0], 128, 7680) && even_within((*s.scale)[1], 72, 4320)))
    return "scale: even sizes from 128x72 to 7680x4320.";
  // The type is named because the plain literals would deduce int and clash with the member's
  // type.
  if (!one_of<std::uint32_t>(s.audio_kbps, {64, 96, 128, 160, 192, 256, 320}))
    return "audio_kbps: 64, 96, 128, 160, 192, 256 or 320.";
  if (!even_within(s.width, 320, 7680) || !even_within(s.height, 240, 4320))
    return "width, height: even sizes from 320x240 to 7680x4320.";
  if (!one_of<std::uint32_t>(s.fps, {24, 25, 30, 48, 50, 60, 120})) return "fps: 24, 25, 30, 48, 50, 60 or 120.";
  // Runs after the fps rule, so 25 passes there and is refused here when fps_ntsc is set.
  if (s.fps_ntsc && !one_of<std::uint32_t>(s.fps, {24, 30, 60}))
    return "fps_ntsc: only for 24 (23.976), 30 (29.97) or 60 (59.94).";
  if (!one_of_texts(s.record_format, {"mp4", "mov", "fmp4", "fmov", "mkv", "flv", "ts", "hls"}))
    return "record_format: mp4, mov, fmp4, fmov, mkv, flv, ts or hls.";
  if (!one_of_texts(s.record_quality, {"stream", "high", "balanced", "lossless", "custom"}))
    return "record_quality: stream, high, balanced, lossless or custom.";
  if (s.video_encoder && !is_encoder_id(*s.video_encoder)) return "video_encoder: an encoder id from the Studio's list.";
  if (s.record_encoder && !is_encoder_id(*s.record_encoder))
    return "record_encoder: an encoder id from the Studio's list.";
  if (s.record_scale &&
      !(even_within((*s.record_scale)[0], 128, 7680) && even_within((*s.record_scale)[1], 72, 4320)))
    return "record_scale: even sizes from 128x72 to 7680x4320.";
  // Zero lies outside the range but has its own meaning, so it is let through first. The rule
  // applies whatever record_quality says.
  if (s.record_kbps != 0 && (s.record_kbps < 500 || s.record_kbps > 60000))
    return "record_kbps: 0 (the stream's) or 500 to 60000.";
  // all_of is true for an empty list, hence the separate test for emptiness. Repeated numbers
  // pass, as in {2, 1, 1}.
  if (s.record_tracks.empty() || s.record_tracks.size() > 6 ||
      !std::ranges::all_of(s.record_tracks, [](std::uint8_t t) { return t >= 1 && t <= 6; }))
    return "record_tracks: 1 to 6 track numbers, 1 to 6.";
  if (s.reconnect_every_s < 1 || s.reconnect_every_s > 60 || s.reconnect_tries < 1 || s.reconnect_tries > 10000)
    return "reconnect: every 1 to 60 s, 1 to 10000 tries.";
  if (s.delay_s > 1800) return "delay_s: 0 to 1800.";
  if (s.delay_max_mb < 16 || s.delay_max_mb > 4096) return "delay_max_mb: 16 to 4096 megabytes.";
  // The count is tested before the entries, so 201 shortcuts give this answer even if one of them
  // is also malformed.
  if (s.hotkeys.size() > 200) return "hotkeys: up to 200.";
  // The map is walked in key order, so among several bad entries the one whose action sorts first
  // decides.
  for (const auto& [action, keys] : s.hotkeys) {
    if (!is_studio_shortcut_action(action)) return "hotkeys: one of the Studio's shortcut actions (see API.md).";
    if (!is_studio_shortcut_keys(keys)) return "hotkeys: keys like CmdOrCtrl+Shift+L, up to 4 for one action, joined with |.";
  }
  return std::nullopt;
}

}  // namespace

std::string to_text(const SettingOutOfRange& e) { return std::string(e.rule); }

std::expected<void, SettingOutOfRange> video_settings_limits(const StudioSettings& settings) {
  if (auto broken = first_broken(settings)) return std::unexpected(SettingOutOfRange{*broken});
  return {};
}

}  // namespace corvalith::studio
