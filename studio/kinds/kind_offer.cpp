/*
 * Keeps the Studio's vocabulary of kinds in fixed tables and answers questions from them. The
 * offer is built by copying four tables into owned strings, and its JSON form is made from that
 * copy. The importable set starts from the same offer and adds ids that are accepted but not
 * shown. A compile-time check ties the source table to the media engine's own table. Whether a
 * kind has sound is asked of the engine first, and only then of a short list here. Nothing is
 * cached or changed at run time, so the calls need no order.
 */
#include "studio/kinds/kind_offer.hpp"

#include <algorithm>
#include <array>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/graph/source_kinds.hpp"

namespace corvalith::studio {

using json::field;

CORVALITH_JSON_RECORD_FORM(KindEntry, "KindEntry", field("id", &KindEntry::id), field("name", &KindEntry::name))
CORVALITH_JSON_RECORD_FORM(KindOffer, "KindOffer", field("inputs", &KindOffer::inputs),
                           field("filters", &KindOffer::filters), field("transitions", &KindOffer::transitions),
                           field("encoders", &KindOffer::encoders), field("outputs", &KindOffer::outputs))

namespace {

// Holds views of string literals, which live as long as the program, so the tables can be
// constexpr; KindEntry owns its strings instead.
struct Label {
  std::string_view id;
  std::string_view name;
};

// The clone is the one offered source kind the engine doesn't read as a source of
// its own: a clone in the document is an alias of the source it copies.
constexpr std::string_view kCloneKind = "corvalith_clone";

// The size is written out and must change with the rows: one row too many doesn't compile, while
// one too few leaves a last entry with an empty id and label. Row order is the order the page
// gets.
constexpr std::array<Label, 20> kSourceKinds = {{
    {"color_source_v3", "Colour"},
    {"image_source", "Image"},
    {"text_ft2_source_v2", "Text"},
    {"slideshow", "Image Slide Show"},
    {"ndi_source", "NDI Source"},
    {kCloneKind, "Source Clone"},
    {"corvalith_countdown", "Countdown"},
    {"corvalith_visualizer", "Audio Visualizer"},
    {"corvalith_web_text", "Web Text"},
    {"corvalith_inputs", "Input Overlay"},
    {"corvalith_replay", "Instant Replay"},
    {"ffmpeg_source", "Media Source"},
    {"vlc_source", "VLC Video Source"},
    {"monitor_capture", "Display Capture"},
    {"window_capture", "Window Capture"},
    {"dshow_input", "Video Capture Device"},
    {"wasapi_input_capture", "Audio Input Capture"},
    {"wasapi_output_capture", "Audio Output Capture"},
    {"wasapi_process_output_capture", "Application Audio Capture"},
    {"browser_source", "Browser"},
}};

// Compares ids, not the row's address with null: g++ 12 can't evaluate that at
// compile time under the address sanitizer.
constexpr bool offered_sources_are_engine_kinds() {
  // An offered id passes if it is the clone or equals one of the ids of an engine row, since a row
  // can hold several. The first id without a match makes the whole check false and stops the
  // build.
  for (const auto& k : kSourceKinds) {
    bool read = k.id == kCloneKind;
    for (const auto& row : ziroraraz::kSourceKinds) {
      for (const auto id : row.ids) read = read || id == k.id;
    }
    if (!read) return false;
  }
  return true;
}
static_assert(offered_sources_are_engine_kinds(), "every source kind offered is one the engine reads");

// Order matters here too: the tests look up the last three rows by index, so a new row placed
// before them moves those checks.
constexpr std::array<Label, 30> kFilterKinds = {{
    {"chroma_key_filter_v2", "Chroma Key"},
    {"color_key_filter_v2", "Colour Key"},
    {"corvalith_adjust", "Adjust"},
    {"color_filter_v2", "Colour Correction"},
    {"luma_key_filter_v2", "Luma Key"},
    {"sharpness_filter_v2", "Sharpen"},
    {"crop_filter", "Crop/Pad"},
    {"mask_filter_v2", "Image Mask/Blend"},
    {"clut_filter", "Apply LUT"},
    {"scroll_filter", "Scroll"},
    {"corvalith_rounded_corners", "Rounded Corners"},
    {"corvalith_border", "Border"},
    {"corvalith_shadow", "Shadow"},
    {"corvalith_shape", "Shape"},
    {"corvalith_blur_area", "Blur or Pixelate"},
    {"corvalith_look", "Look"},
    {"corvalith_shader", "Shader Effect"},
    {"corvalith_freeze", "Freeze"},
    {"corvalith_video_delay", "Video Delay"},
    {"gain_filter", "Gain"},
    {"noise_gate_filter", "Noise Gate"},
    {"compressor_filter", "Compressor"},
    {"limiter_filter", "Limiter"},
    {"expander_filter", "Expander"},
    {"upward_compressor_filter", "Upward Compressor"},
    {"basic_eq_filter", "3-Band Equalizer"},
    {"noise_suppress_filter_v2", "Noise Suppression"},
    {"invert_polarity_filter", "Invert Polarity"},
    {"corvalith_remove_background", "Remove Background"},
    {"corvalith_deepfilter", "Strong Noise Removal"},
}};

constexpr std::array<Label, 8> kTransitionKinds = {{
    {"cut_transition", "Cut"},
    {"fade_transition", "Fade"},
    {"swipe_transition", "Swipe"},
    {"slide_transition", "Slide"},
    {"fade_to_color_transition", "Fade to Colour"},
    {"wipe_transition", "Luma Wipe"},
    {"obs_stinger_transition", "Stinger"},
    {"corvalith_move", "Move"},
}};

constexpr std::array<Label, 2> kEncoders = {{
    {"ffmpeg_hardware", "Hardware (NVENC, AMF or Quick Sync)"},
    {"obs_x264", "x264"},
}};

// Imported as they are though not offered, the last five being the Linux kinds of
// OBS that the engine reads (an OBS collection made on Linux keeps its sound,
// camera and screen).
constexpr std::array<std::string_view, 14> kFurtherSourceIds = {
    "color_source",     "color_source_v2",     "text_ft2_source",      "display_capture",
    "av_capture_input", "macos-avcapture",     "macos-avcapture-fast", "coreaudio_output_capture",
    "browser_source",   "pulse_input_capture", "pulse_output_capture", "alsa_input_capture",
    "v4l2_input",       "xshm_input"};
// Ids without the "_v2" that the filter table offers, such as "mask_filter" beside
// "mask_filter_v2". They count as importable, but is_offered_filter answers false for them.
constexpr std::array<std::string_view, 7> kFurtherFilterIds = {
    "chroma_key_filter", "color_key_filter", "color_filter",         "luma_key_filter",
    "sharpness_filter",  "mask_filter",      "noise_suppress_filter"};

// Kinds the engine doesn't read that still show only a picture (or nothing).
constexpr std::array<std::string_view, 8> kSilentOtherKinds = {"scene",
                                                               "group",
                                                               "source-clone",
                                                               kCloneKind,
                                                               "av_capture_input",
                                                               "av_capture_input_v2",
                                                               "macos-avcapture",
                                                               "macos-avcapture-fast"};

// N comes from the table passed in, so one reserve covers the whole copy.
template <std::size_t N>
std::vector<KindEntry> entries(const std::array<Label, N>& labels) {
  std::vector<KindEntry> out;
  out.reserve(N);
  for (const auto& l : labels) out.push_back({std::string(l.id), std::string(l.name)});
  return out;
}

}  // namespace

KindOffer studio_kind_catalogue() {
  // The lists are filled by position and share one type, so a swapped pair would still compile;
  // keep this order equal to the member order of KindOffer. The closing {} is "outputs".
  return {entries(kSourceKinds), entries(kFilterKinds), entries(kTransitionKinds), entries(kEncoders), {}};
}

json::Value kind_offer_to_json(const KindOffer& offer) { return json::to_value(offer); }

ImportableKinds importable_kinds() {
  const auto offer = studio_kind_catalogue();
  ImportableKinds out;
  for (const auto& k : offer.inputs) out.sources.insert(k.id);
  // The sets drop duplicates: browser_source is in both source tables, so 20 and 14 ids make 33.
  // emplace is used because a string_view doesn't turn into a std::string implicitly, as insert
  // would need.
  for (const auto id : kFurtherSourceIds) out.sources.emplace(id);
  for (const auto& k : offer.filters) out.filters.insert(k.id);
  for (const auto id : kFurtherFilterIds) out.filters.emplace(id);
  return out;
}

bool kind_has_audio(std::string_view kind) {
  // Without this, an empty id that has no engine row would fall through to the last line and count
  // as having sound.
  if (kind.empty()) return false;
  // A row decides alone, so the silent list below matters only for ids the engine has no row for.
  if (const auto* row = ziroraraz::find_source_kind(kind)) {
    // A page's or an NDI sender's sound comes with its picture through the feeder.
    return row->sound != ziroraraz::KindSound::Never || row->kind == ziroraraz::SourceKind::ExternalPicture;
  }
  // Unknown kinds are taken to have sound: "some_plugin" isn't on the list and gives true, while
  // "scene" is and gives false.
  return std::find(kSilentOtherKinds.begin(), kSilentOtherKinds.end(), kind) == kSilentOtherKinds.end();
}

bool is_offered_filter(std::string_view kind) {
  return std::any_of(kFilterKinds.begin(), kFilterKinds.end(), [&](const Label& l) { return l.id == kind; });
}

}  // namespace corvalith::studio
