/*
 * Decides what a source kind from a Streamlabs collection becomes on Windows and which note goes
 * with it. Streamlabs' own screen capture is resolved from its settings, while kinds of other
 * systems go through two fixed tables. Both tables are keyed by the foreign kind, so a caller
 * needs the kind from before translation to fetch the note. The 12 translations that drop settings
 * each have a row in the note table, and a new one needs a row there too.
 */
#include "studio/importers/streamlabs_kinds.hpp"

#include <algorithm>
#include <array>

#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

namespace {

// One row of the translation table. The lookup takes the first row whose "from" matches, so a
// second row for the same kind would have no effect.
struct Translation {
  std::string_view from;
  std::string_view to;
  bool keeps_settings;
};

// Only the two text rows keep their settings. The array size is written out, so it has to change
// along with the rows.
constexpr std::array<Translation, 14> kTranslations = {{
    {"v4l2_input", "dshow_input", false},
    {"av_capture_input", "dshow_input", false},
    {"av_capture_input_v2", "dshow_input", false},
    {"macos-avcapture", "dshow_input", false},
    {"xshm_input", "monitor_capture", false},
    {"text_ft2_source", "text_gdiplus", true},
    {"text_ft2_source_v2", "text_gdiplus", true},
    {"sck_audio_capture", "wasapi_output_capture", false},
    {"pulse_output_capture", "wasapi_output_capture", false},
    {"jack_output_capture", "wasapi_output_capture", false},
    {"coreaudio_output_capture", "wasapi_output_capture", false},
    {"alsa_input_capture", "wasapi_input_capture", false},
    {"pulse_input_capture", "wasapi_input_capture", false},
    {"coreaudio_input_capture", "wasapi_input_capture", false},
}};

constexpr std::string_view kDisplayNote =
    "Comes from another system and arrives empty so you can pick a display or window here.";
constexpr std::string_view kDesktopSoundNote =
    "Comes from another system and arrives empty so you can pick desktop sound on this computer.";
constexpr std::string_view kMicrophoneNote =
    "Comes from another system and arrives empty so you can pick your microphone here.";
constexpr std::string_view kCameraNote =
    "Comes from another system and arrives empty so you can pick a camera on this computer.";

struct Arrival {
  std::string_view kind;
  std::string_view note;
};

// Keyed by the foreign kind because several of them share one Windows kind but may need different
// notes.
constexpr std::array<Arrival, 12> kArrivals = {{
    {"v4l2_input", kCameraNote},
    {"av_capture_input", kCameraNote},
    {"av_capture_input_v2", kCameraNote},
    {"alsa_input_capture", kMicrophoneNote},
    {"pulse_input_capture", kMicrophoneNote},
    {"coreaudio_input_capture", kMicrophoneNote},
    {"sck_audio_capture", kDesktopSoundNote},
    {"pulse_output_capture", kDesktopSoundNote},
    {"jack_output_capture", kDesktopSoundNote},
    {"coreaudio_output_capture", kDesktopSoundNote},
    {"xshm_input", kDisplayNote},
    {"macos-avcapture", kDisplayNote},
}};

}  // namespace

std::string capture_kind_from_source_list(json::Value& settings) {
  // Settings that are not an object count as an empty list and so end up as a display capture.
  const std::string_view list = settings.is_object() ? text_or_empty(settings, "capture_source_list") : "";
  // Without a colon, find returns npos and the whole text becomes the prefix. "game:1" gives
  // "game", and so "game_capture".
  const std::string_view prefix = list.substr(0, list.find(':'));
  // Must be settled before the erasing below, since the prefix is a view of text that may belong
  // to "capture_source_list" itself.
  std::string kind = prefix == "window" ? "window_capture" : prefix == "game" ? "game_capture" : "monitor_capture";
  if (settings.is_object())
    for (const char* key : {"auto_capture_rules_path", "auto_placeholder_image", "auto_placeholder_message",
                            "capture_source_list"})
      settings.erase(key);
  return kind;
}

TranslatedKind windows_kind_for(std::string_view kind) {
  const auto* found =
      std::find_if(kTranslations.begin(), kTranslations.end(), [&](const Translation& t) { return t.from == kind; });
  // A kind without a row passes through unchanged with its settings, for example "image_source".
  if (found == kTranslations.end()) return {std::string(kind), true};
  return {std::string(found->to), found->keeps_settings};
}

std::string_view arrival_note_for(std::string_view foreign_kind) {
  const auto* found =
      std::find_if(kArrivals.begin(), kArrivals.end(), [&](const Arrival& a) { return a.kind == foreign_kind; });
  // The view points at a constant of this file, so it stays valid after the call.
  return found == kArrivals.end() ? std::string_view{} : found->note;
}

}  // namespace corvalith::studio
