/*
 * Picks the sources a visualizer can be set to by passing each one through a row of tests: it must
 * be an object, not the excluded name, not a scene or group, have a mixer, and be of a kind in
 * neither table below.
 */
#include "studio/document/sound_sources.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "studio/document/document_reading.hpp"

namespace corvalith::studio {

namespace {

// These are matched by exact name, so a kind missing from both tables, an empty one included,
// counts as making sound.
constexpr std::array<std::string_view, 11> kPictureOnlyKinds = {
    "slideshow",          "slideshow_v2",        "image_source",        "image_slide_show",
    "color_source_v3",    "text_ft2_source_v2",  "corvalith_clone",     "corvalith_inputs",
    "corvalith_web_text", "corvalith_countdown", "corvalith_visualizer"};
constexpr std::array<std::string_view, 6> kCaptureDeviceKinds = {
    "dshow_input", "v4l2_input", "av_capture_input", "av_capture_input_v2", "macos-avcapture", "macos-avcapture-fast"};

bool listed(const auto& kinds, std::string_view kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A whole number above 0: 1.0 and negative counts are no mixers.
bool has_mixers(const Value& source) {
  // A number parsed from JSON is unsigned only when written without a sign or fraction, so testing
  // the type first keeps -1 from being read as a huge mixer mask.
  const Value* mixers = member(source, "mixers");
  return mixers != nullptr && mixers->is_number_unsigned() && mixers->get<std::uint64_t>() != 0;
}

}  // namespace

std::vector<std::string> sound_source_names(const Value& sources, std::string_view excluded) {
  std::vector<std::string> out;
  if (!sources.is_array()) return out;
  for (const auto& s : sources) {
    if (!s.is_object() || name_of(s) == excluded || is_scene_or_group(s) || !has_mixers(s)) continue;
    const auto kind = kind_of(s);
    if (listed(kPictureOnlyKinds, kind) || listed(kCaptureDeviceKinds, kind)) continue;
    out.emplace_back(name_of(s));
  }
  return out;
}

}  // namespace corvalith::studio
