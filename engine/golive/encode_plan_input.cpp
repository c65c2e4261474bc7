/*
 * Builds the encode plan's input from copied state. build_plan_input makes one row per
 * destination, then reads the simulcast choice off those rows and derives the vertical canvas from
 * the main one. video_profile_from_settings turns Studio settings into the same kind of profile
 * that PlanSources carries. apply_settings_profile uses it to replace the canvases of an input
 * already built, without changing which destinations it has or whether a vertical canvas is
 * wanted.
 */
#include "engine/golive/encode_plan_input.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "engine/golive/golive_model.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/plan/encoder_family.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationCanvas;
using golive::DestinationKind;

// The vertical size used when the Studio has given none.
constexpr std::uint32_t kPortraitWidth = 1080;
constexpr std::uint32_t kPortraitHeight = 1920;

// Rounds down to an even number, but not below 2: 721 gives 720, and 0 and 1 give 2.
std::uint32_t even_side(std::uint32_t v) { return std::max(v & ~1U, 2U); }

}  // namespace

golive::PlanInput build_plan_input(const PlanSources& s) {
  const auto& config = s.config;
  golive::PlanInput in;
  in.budget = s.budget;
  in.main_profile = golive::main_canvas_profile(s.profile);

  for (const auto& d : config.destinations) {
    golive::PlanDestination row;
    row.id = d.id;
    row.platform_label = destination_platform_label(d);
    row.brand = d.brand;
    row.quality = d.quality;
    row.vertical = d.canvas == DestinationCanvas::Vertical;
    row.enabled_now = destination_is_enabled(config, s.standing_in, d);
    row.can_start = s.can_start.contains(d.id);
    const auto* primary = primary_of_backup(config, d.id);
    // While the primary is switched on, a backup is either on standby or enabled now, never both:
    // "b" backing "a" waits until standing_in holds "a", then counts as enabled even if its own
    // switch is off. With the primary off, it goes by its own switch.
    row.standby = primary && primary->enabled && !s.standing_in.contains(primary->id);
    row.light = d.light;
    row.enhanced = d.enhanced;
    row.on_lighter_route = s.lighter_route.contains(d.id);
    row.twitch_profile_flag = d.kind == DestinationKind::Twitch ? s.profile.twitch_profile : 0;
    row.kind = d.kind;
    if (d.url) row.transport = golive::direct_kind_of(*d.url);
    in.destinations.push_back(std::move(row));
  }
  // The first usable main-canvas WebRTC destination with options of its own decides.
  for (const auto& row : in.destinations) {
    // Needs the finished rows, hence a second loop. A usable row without an options entry is
    // passed over, but one with an entry ends the search even when its simulcast is off.
    if (!row.enabled_now || !row.can_start || row.vertical || row.transport != golive::DirectKind::Whip) continue;
    const auto per = config.advanced.per.find(row.id);
    if (per == config.advanced.per.end()) continue;
    in.whip_simulcast = per->second.simulcast;
    break;
  }
  in.main_encode = s.main_encode;

  std::pair<std::uint32_t, std::uint32_t> size{kPortraitWidth, kPortraitHeight};
  if (s.vertical_canvas && s.vertical_canvas->size) {
    size = {even_side(s.vertical_canvas->size->first), even_side(s.vertical_canvas->size->second)};
  }
  // A canvas switched on in the Studio is enough, even with a cut as source. Otherwise the source
  // must not be a cut and a vertical destination must be switched on; this looks at the plain
  // switch, not at a backup standing in.
  const bool wanted =
      (s.vertical_canvas && s.vertical_canvas->on) ||
      (config.vertical_source != golive::VerticalSource::Cut &&
       std::any_of(config.destinations.begin(), config.destinations.end(),
                   [](const auto& d) { return d.enabled && d.canvas == DestinationCanvas::Vertical; }));
  if (wanted) {
    // Starts as a copy of the main profile, so whatever isn't set below carries over. Canvas and
    // quality get the same size, so the vertical picture isn't scaled.
    golive::CanvasProfile v = in.main_profile;
    v.canvas_width = v.quality.width = size.first;
    v.canvas_height = v.quality.height = size.second;
    v.quality.canvas = DestinationCanvas::Vertical;
    in.vertical_profile = v;
  }
  in.vertical_from_cut = config.vertical_source == golive::VerticalSource::Cut;
  in.ignore_service_limits = config.advanced.ignore_service_limits;
  return in;
}

golive::VideoProfile video_profile_from_settings(const studio::StudioSettings& settings) {
  // Lowered so the searches below ignore case; a missing name matches none of them and leaves the
  // default codec.
  const std::string encoder = base::ascii_lower(settings.video_encoder.value_or(""));
  golive::VideoProfile p;
  if (encoder.contains("hevc") || encoder.contains("h265")) {
    p.codec = golive::VideoCodec::Hevc;
  } else if (encoder.contains("av1")) {
    p.codec = golive::VideoCodec::Av1;
  }
  p.canvas_width = settings.width;
  p.canvas_height = settings.height;
  // Without a scale the output has the canvas's size.
  p.output_width = settings.scale ? (*settings.scale)[0] : settings.width;
  p.output_height = settings.scale ? (*settings.scale)[1] : settings.height;
  p.fps = settings.fps;
  p.kbps = settings.video_kbps;
  p.audio_kbps = settings.audio_kbps;
  p.keyframe_s = settings.keyframe_s;
  p.b_frames = settings.b_frames;
  p.software_encoder = settings.encoder == "software" || golive::encoder_class(encoder);
  return p;
}

void apply_settings_profile(golive::PlanInput& input, const studio::StudioSettings& settings,
                            std::optional<std::pair<std::uint32_t, std::uint32_t>> vertical_size) {
  const auto profile = video_profile_from_settings(settings);
  input.main_profile = golive::main_canvas_profile(profile);
  // Replaces a vertical profile but never adds one: whether it is wanted was settled when the
  // input was built.
  if (input.vertical_profile) {
    auto size = std::pair{kPortraitWidth, kPortraitHeight};
    if (vertical_size) {
      // Gives the same results as even_side: 0 to 3 become 2, 5 becomes 4.
      const auto side = [](std::uint32_t v) { return v < 4 ? 2U : v & ~1U; };
      size = {side(vertical_size->first), side(vertical_size->second)};
    }
    // Copies the main profile set above, so that assignment has to come first.
    golive::CanvasProfile v = input.main_profile;
    v.canvas_width = v.quality.width = size.first;
    v.canvas_height = v.quality.height = size.second;
    v.quality.canvas = DestinationCanvas::Vertical;
    input.vertical_profile = v;
  }
  for (auto& d : input.destinations) {
    if (d.kind == DestinationKind::Twitch) d.twitch_profile_flag = profile.twitch_profile;
  }
}

}  // namespace corvalith::engine
