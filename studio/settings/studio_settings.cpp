/*
 * Ties the settings struct to its JSON form. One field list, studio_fields, feeds two record
 * forms: the reading form takes it as it is, and the writing form slips the display-only folder
 * into it. The codec at the end picks the form by direction, so text and value conversions share
 * one set of names and one order. Both forms are built on first use and then kept for the life of
 * the process.
 */
#include "studio/settings/studio_settings.hpp"

#include <tuple>

#include "base/json/form.hpp"
#include "base/json/tuple.hpp"

namespace corvalith::studio {

StudioSettings studio_settings_default() { return StudioSettings{}; }

namespace {

using S = StudioSettings;

// The members in their written order; `extra` goes right after record_folder.
template <class... Extra>
auto studio_fields(Extra... extra) {
  using json::field;
  // The order is also the position when a document is a JSON array: index 0 is encoder, index 1
  // video_kbps. Without extra, record_format is at index 14; with the display folder it moves to
  // 15. A member added to the struct but not here is neither written nor read, and keeps its
  // default after a read.
  return std::make_tuple(
      field("encoder", &S::encoder), field("video_kbps", &S::video_kbps), field("vbr", &S::vbr),
      field("keyframe_s", &S::keyframe_s), field("profile", &S::profile), field("b_frames", &S::b_frames),
      field("scale", &S::scale), field("scale_filter", &S::scale_filter), field("audio_kbps", &S::audio_kbps),
      field("width", &S::width), field("height", &S::height), field("fps", &S::fps),
      field("fps_ntsc", &S::fps_ntsc), field("record_folder", &S::record_folder), extra...,
      field("record_format", &S::record_format), field("record_quality", &S::record_quality),
      field("reconnect", &S::reconnect), field("reconnect_every_s", &S::reconnect_every_s),
      field("reconnect_tries", &S::reconnect_tries), field("delay_s", &S::delay_s),
      field("delay_max_mb", &S::delay_max_mb), field("twitch_vod_track", &S::twitch_vod_track),
      field("sample_rate", &S::sample_rate), field("audio_track_names", &S::audio_track_names),
      field("stereo", &S::stereo), field("monitoring", &S::monitoring), field("hotkeys", &S::hotkeys),
      field("video_encoder", &S::video_encoder), field("encoder_settings", &S::encoder_settings),
      field("record_encoder", &S::record_encoder),
      field("record_encoder_settings", &S::record_encoder_settings), field("record_name", &S::record_name),
      field("record_spaces", &S::record_spaces), field("record_overwrite", &S::record_overwrite),
      field("record_split_minutes", &S::record_split_minutes), field("record_split_mb", &S::record_split_mb),
      field("record_tracks", &S::record_tracks), field("record_remux", &S::record_remux),
      field("record_muxer", &S::record_muxer), field("record_scale", &S::record_scale),
      field("record_kbps", &S::record_kbps), field("replay_seconds", &S::replay_seconds),
      field("replay_mb", &S::replay_mb), field("replay_format", &S::replay_format),
      field("speakers", &S::speakers), field("true_peak", &S::true_peak),
      field("low_latency_audio", &S::low_latency_audio), field("own_encoder", &S::own_encoder),
      field("own_drawing", &S::own_drawing), field("renderer", &S::renderer),
      field("multiview_layout", &S::multiview_layout), field("multiview_labels", &S::multiview_labels),
      field("multiview_safe_areas", &S::multiview_safe_areas), field("snapping", &S::snapping),
      field("snap_px", &S::snap_px), field("snap_screen", &S::snap_screen), field("snap_sources", &S::snap_sources),
      field("snap_center", &S::snap_center), field("confirm_go_live", &S::confirm_go_live),
      field("confirm_end_stream", &S::confirm_end_stream), field("confirm_stop_record", &S::confirm_stop_record),
      field("record_when_streaming", &S::record_when_streaming), field("keep_recording", &S::keep_recording),
      field("replay_when_streaming", &S::replay_when_streaming), field("keep_replay", &S::keep_replay),
      field("projector_on_top", &S::projector_on_top),
      field("projector_one_per_screen", &S::projector_one_per_screen),
      field("projector_restore", &S::projector_restore), field("projector_hide_cursor", &S::projector_hide_cursor));
}

template <class Fields>
auto make_form(Fields fields) {
  // std::apply unpacks the tuple into separate arguments, so forms of different lengths come from
  // the same code.
  return std::apply([](auto... f) { return json::make_record<S>("StudioSettings", json::kAllDefault, f...); },
                    std::move(fields));
}

// 69 members, each may be missing; the display-only folder is not among them.
const auto& reading_form() {
  // A function-local static is initialised once, even when several threads make the first call.
  static const auto form = make_form(studio_fields());
  return form;
}

const auto& writing_form() {
  // kSkipEmpty leaves the folder out while it is empty, so a document has 69 members without it
  // and 70 with it.
  static const auto form =
      make_form(studio_fields(json::field("record_folder_default", &S::record_folder_default, json::kSkipEmpty)));
  return form;
}

}  // namespace

}  // namespace corvalith::studio

namespace corvalith::json {

Status Codec<studio::StudioSettings>::read(Deserializer& de, studio::StudioSettings& out) {
  // Start from the defaults, so a member the document leaves out does not keep what the caller's
  // object held before. The old content of out is gone even when the read then fails.
  out = studio::studio_settings_default();
  return studio::reading_form().read(de, out);
}

void Codec<studio::StudioSettings>::write(Serializer& s, const studio::StudioSettings& v) {
  // This form has one member more than the reading form, so the two must not be swapped: the
  // display folder would then be taken from stored documents.
  studio::writing_form().write(s, v);
}

}  // namespace corvalith::json
