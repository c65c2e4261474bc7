// The built-in Studio's settings document: output and encoding, recording,
// reconnection and delay, sound and hotkeys, encoder options, the replay
// buffer, the editor, confirmations, outputs that follow the stream, and
// projectors. A stored document may leave out any member, which then takes
// its value from studio_settings_default; the reader takes any value of each
// member's type, and the Studio's settings check judges them afterwards.
//
// `record_folder_default` is for display only: it is written when not empty,
// right after `record_folder`, and never read back.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/codec.hpp"
#include "base/json/value.hpp"

namespace corvalith::studio {

struct StudioSettings {
  std::string encoder = "hardware";
  std::uint32_t video_kbps = 6000;
  bool vbr = false;
  std::uint32_t keyframe_s = 2;
  std::string profile = "high";
  bool b_frames = false;
  std::optional<std::array<std::uint32_t, 2>> scale;  // width, height
  std::string scale_filter = "bicubic";
  std::uint32_t audio_kbps = 160;
  std::uint32_t width = 1920;
  std::uint32_t height = 1080;
  std::uint32_t fps = 30;
  bool fps_ntsc = false;
  std::optional<std::string> record_folder;
  std::string record_folder_default;
  std::string record_format = "mp4";
  std::string record_quality = "high";
  bool reconnect = true;
  std::uint32_t reconnect_every_s = 2;
  std::uint32_t reconnect_tries = 25;
  std::uint32_t delay_s = 0;
  std::uint32_t delay_max_mb = 256;
  std::uint8_t twitch_vod_track = 0;
  std::uint32_t sample_rate = 48000;
  std::vector<std::string> audio_track_names;
  bool stereo = true;
  std::optional<std::pair<std::string, std::string>> monitoring;  // display name, device id
  std::map<std::string, std::string> hotkeys;                    // action, keys
  std::optional<std::string> video_encoder;
  std::map<std::string, json::Value> encoder_settings;
  std::optional<std::string> record_encoder;
  std::map<std::string, json::Value> record_encoder_settings;
  std::string record_name = "%CCYY-%MM-%DD %hh-%mm-%ss";
  bool record_spaces = true;
  bool record_overwrite = false;
  std::uint32_t record_split_minutes = 0;
  std::uint32_t record_split_mb = 0;
  std::vector<std::uint8_t> record_tracks{1};
  bool record_remux = true;
  std::string record_muxer;
  // The recording's own picture size (none: the canvas's) and, with the "custom"
  // quality, its own video bitrate (0: the stream's).
  std::optional<std::array<std::uint32_t, 2>> record_scale;
  std::uint32_t record_kbps = 0;
  std::uint32_t replay_seconds = 30;
  std::uint32_t replay_mb = 512;
  std::string replay_format = "mp4";
  std::optional<std::string> speakers;
  bool true_peak = false;
  bool low_latency_audio = false;
  bool own_encoder = false;
  bool own_drawing = false;
  std::string renderer = "metal";
  std::string multiview_layout = "top";
  bool multiview_labels = true;
  bool multiview_safe_areas = false;
  bool snapping = true;
  std::uint32_t snap_px = 10;
  bool snap_screen = true;
  bool snap_sources = true;
  bool snap_center = true;
  bool confirm_go_live = false;
  bool confirm_end_stream = true;
  bool confirm_stop_record = false;
  bool record_when_streaming = false;
  bool keep_recording = false;
  bool replay_when_streaming = false;
  bool keep_replay = false;
  bool projector_on_top = false;
  bool projector_one_per_screen = false;
  bool projector_restore = false;
  bool projector_hide_cursor = false;
  bool operator==(const StudioSettings&) const = default;
};

// The one source of Studio setting defaults; the same on every call.
[[nodiscard]] StudioSettings studio_settings_default();

}  // namespace corvalith::studio

namespace corvalith::json {

// Read by one description and written by another, since one member is
// written and never read.
template <>
struct Codec<studio::StudioSettings> {
  static Status read(Deserializer& de, studio::StudioSettings& out);
  static void write(Serializer& s, const studio::StudioSettings& v);
};

}  // namespace corvalith::json
