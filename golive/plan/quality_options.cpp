/*
 * Builds the list of qualities each destination can be offered, with the reason when one can't be
 * chosen now. For each destination it works out the locks and platform limits, gathers candidates
 * from a fixed ladder, the light quality and encoders already planned, and drops those that don't
 * fit. Each remaining candidate is then tried by planning all destinations again with that one
 * changed and comparing the trial with the current plan. The facts are read and not changed, so
 * options are judged independently of each other. The first option is the same as main, which
 * later steps rely on.
 */
#include "golive/plan/quality_options.hpp"
#include "golive/plan/budget_texts.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/limits/output_checks.hpp"
#include "golive/plan/quality_resolution.hpp"

namespace corvalith::golive {

using json::field;

CORVALITH_JSON_ENUM_FORM(StreamSource, "studio", "obs", "none")

CORVALITH_JSON_RECORD_FORM(QualityCanvasSummary, "QualityCanvasSummary", field("width", &QualityCanvasSummary::width),
                           field("height", &QualityCanvasSummary::height), field("fps", &QualityCanvasSummary::fps),
                           field("kbps", &QualityCanvasSummary::kbps), field("codec", &QualityCanvasSummary::codec),
                           field("audio_kbps", &QualityCanvasSummary::audio_kbps))

CORVALITH_JSON_RECORD_FORM(QualityOptionResolved, "QualityOptionResolved",
                           field("width", &QualityOptionResolved::width),
                           field("height", &QualityOptionResolved::height), field("fps", &QualityOptionResolved::fps),
                           field("kbps", &QualityOptionResolved::kbps), field("codec", &QualityOptionResolved::codec))

CORVALITH_JSON_RECORD_FORM(QualityOption, "QualityOption", field("id", &QualityOption::id),
                           field("label", &QualityOption::label), field("quality", &QualityOption::quality),
                           field("resolved", &QualityOption::resolved),
                           field("auto_fitted", &QualityOption::auto_fitted),
                           field("recommended", &QualityOption::recommended), field("note", &QualityOption::note),
                           field("shares_encoder_with", &QualityOption::shares_encoder_with),
                           field("allowed", &QualityOption::allowed),
                           field("disabled_reason", &QualityOption::disabled_reason))

CORVALITH_JSON_RECORD_FORM(CustomQualityLimits, "CustomQualityLimits", field("max_width", &CustomQualityLimits::max_width),
                           field("max_height", &CustomQualityLimits::max_height),
                           field("min_kbps", &CustomQualityLimits::min_kbps),
                           field("max_kbps", &CustomQualityLimits::max_kbps),
                           field("fps_choices", &CustomQualityLimits::fps_choices),
                           field("codecs", &CustomQualityLimits::codecs),
                           field("recommended_width", &CustomQualityLimits::recommended_width),
                           field("recommended_height", &CustomQualityLimits::recommended_height),
                           field("recommended_fps", &CustomQualityLimits::recommended_fps),
                           field("recommended_kbps", &CustomQualityLimits::recommended_kbps))

CORVALITH_JSON_RECORD_FORM(DestinationQualityOptions, "DestinationQualityOptions",
                           field("id", &DestinationQualityOptions::id),
                           field("canvas", &DestinationQualityOptions::canvas),
                           field("locked_reason", &DestinationQualityOptions::locked_reason),
                           field("current", &DestinationQualityOptions::current),
                           field("resolved", &DestinationQualityOptions::resolved),
                           field("options", &DestinationQualityOptions::options),
                           field("custom_limits", &DestinationQualityOptions::custom_limits))

CORVALITH_JSON_RECORD_FORM(GoLiveQualityOptionsResponse, "GoLiveQualityOptionsResponse",
                           field("source", &GoLiveQualityOptionsResponse::source),
                           field("main", &GoLiveQualityOptionsResponse::main),
                           field("vertical", &GoLiveQualityOptionsResponse::vertical),
                           field("budget", &GoLiveQualityOptionsResponse::budget),
                           field("destinations", &GoLiveQualityOptionsResponse::destinations))

namespace {

// The floor for bitrates taken from the table, applied after the platform's cap.
constexpr std::uint32_t kMinKbps = 500;
// A platform cap replaces the default upper bound for custom bitrates only when it is below this
// value.
constexpr std::uint32_t kMaxKbps = 60000;
// Must stay in falling order: the choices built from it are read by position, the first as the
// highest rate and the second as the next lower one.
constexpr std::uint32_t kFrameRates[] = {120, 60, 50, 48, 30, 25, 24, 15};
// Sizes are offered from here whatever the canvas is; those that don't fit are dropped later by
// the geometry check.
constexpr std::pair<std::uint32_t, std::uint32_t> kMainLadder[] = {
    {3840, 2160}, {2560, 1440}, {1920, 1080}, {1280, 720}, {852, 480}};
constexpr std::pair<std::uint32_t, std::uint32_t> kVerticalLadder[] = {{1080, 1920}, {720, 1280}, {540, 960}};

// Clears the lowest bit, so 1081 becomes 1080, and never returns less than 2, so a size of 0 or 1
// becomes 2.
std::uint32_t even_side(std::uint32_t v) { return std::max(v & ~1U, 2U); }

bool limits_bind(const std::optional<PlatformLimits>& limits, bool ignore) { return limits && !ignore; }

// The table's bitrate, held under the platform's cap for the size and rate.
std::uint32_t capped_kbps(DestinationKind kind, std::uint32_t width, std::uint32_t height, std::uint32_t fps,
                          const std::optional<PlatformLimits>& limits, bool ignore) {
  // For Twitch at 1920 by 1080 and 60 fps the table gives 6000; a tier cap of 5000 would bring
  // that to 5000. The floor of 500 comes last, so it also holds when the cap is lower.
  std::uint32_t kbps = ladder_kbps(kind, width, height, fps);
  if (limits_bind(limits, ignore)) kbps = std::min(kbps, tier_max_kbps(*limits, width, height, fps));
  return std::max(kbps, kMinKbps);
}

QualityOptionResolved resolved_of(const EncodeQuality& q) {
  return {.width = q.width, .height = q.height, .fps = q.fps, .kbps = q.kbps, .codec = q.codec};
}

bool same_quality(const DestinationQuality& a, const DestinationQuality& b) { return a == b; }

bool is_same_as_main(const DestinationQuality& q) { return std::holds_alternative<SameAsMain>(q); }

// Turns a refused switch into the sentence shown to the user. The caller handles the Allowed
// verdict before this, because here it would fall into the last branch and read as a refusal.
std::string restart_reason(const SwitchVerdict& verdict) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, switch_verdict::RestartsGroup>) {
          // The two canvas groups have fixed keys; any other key is described in general terms
          // rather than shown to the user.
          const char* what = v.key == "main"       ? "the main stream"
                             : v.key == "vertical" ? "the vertical stream"
                                                   : "an active encode group";
          return fmt::format("Changing to that quality now would restart {}.", what);
        } else if constexpr (std::is_same_v<V, switch_verdict::RestartsCanvas>) {
          return fmt::format("Changing to that quality now would restart the {} stream.",
                             v.vertical ? "vertical" : "main");
        } else if constexpr (std::is_same_v<V, switch_verdict::OverBudget>) {
          return v.sentence;
        } else {
          return "Changing to that quality now would move or restart another live destination.";
        }
      },
      verdict);
}

}  // namespace

// H.264 goes in first, so it is the front of the list and the fallback default wherever the
// platform takes it. A platform that lists only HEVC gives just HEVC when that is allowed; one
// that lists neither still gets H.264, so the result is never empty and front() can be used on it.
std::vector<VideoCodec> offered_codecs(bool hevc_allowed, const std::optional<PlatformLimits>& limits) {
  std::vector<VideoCodec> out{VideoCodec::H264};
  if (hevc_allowed) out.push_back(VideoCodec::Hevc);
  if (limits) std::erase_if(out, [&](VideoCodec c) { return std::ranges::find(limits->codecs, c) == limits->codecs.end(); });
  if (out.empty()) out.push_back(VideoCodec::H264);
  return out;
}

// Offers rates that divide the canvas rate evenly, so frames can be dropped at a steady step. A 60
// fps canvas gives 60, 30 and 15, since 50, 48, 25 and 24 don't divide it; with a platform maximum
// of 30 it gives 30 and 15.
std::vector<std::uint32_t> offered_fps_choices(std::uint32_t fps, const std::optional<PlatformLimits>& limits) {
  const std::uint32_t cap = limits ? std::min(fps, limits->max_fps) : fps;
  std::vector<std::uint32_t> out;
  for (const auto c : kFrameRates) {
    if (c <= cap && fps % c == 0) out.push_back(c);
  }
  // Reached when no listed rate fits, as with a 10 fps canvas, which yields just 10. The test for
  // a cap above zero keeps the remainder from dividing by zero. The list always has one entry at
  // least.
  if (out.empty()) out.push_back(cap > 0 && fps % cap == 0 ? cap : fps);
  return out;
}

// Works on the shorter side, so 1080 by 1920 gets the same bitrate as 1920 by 1080. At 1440 and
// above the frame rate makes no difference. At 1080 and 60 fps Twitch gets 6000, Kick 8000 and the
// others 9000.
std::uint32_t ladder_kbps(DestinationKind kind, std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
  const std::uint32_t s = std::min(width, height);
  // 30 fps counts as the low rate, while 48 and 50 already count as high.
  const bool high_rate = fps >= 31;
  if (s >= 2160) return 25000;
  if (s >= 1440) return kind == DestinationKind::Youtube ? 18000 : 14000;
  if (s >= 1080) {
    if (!high_rate) return kind == DestinationKind::Twitch ? 4500 : 6000;
    if (kind == DestinationKind::Twitch) return 6000;
    return kind == DestinationKind::Kick ? 8000 : 9000;
  }
  if (s >= 720) return high_rate ? 4500 : 3000;
  return 1500;
}

// Returns size, rate and bitrate combinations without checking them against the canvas or the
// platform's size limits; the caller filters them. All rows carry the codec passed in.
std::vector<QualityCandidate> quality_ladder(DestinationKind kind, bool vertical, const CanvasProfile& base,
                                             const std::vector<std::uint32_t>& fps_choices, VideoCodec codec,
                                             const std::optional<PlatformLimits>& limits, bool ignore) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;
  if (vertical) {
    rows.assign(std::begin(kVerticalLadder), std::end(kVerticalLadder));
  } else {
    rows.assign(std::begin(kMainLadder), std::end(kMainLadder));
  }
  const std::pair own{even_side(base.quality.width), even_side(base.quality.height)};
  // A vertical row must be taller than wide, so a square picture counts as a main one. A canvas
  // size with the wrong orientation isn't added.
  const bool fits_canvas = vertical ? own.second > own.first : own.first >= own.second;
  // An unusual size such as 1600 by 900 gets its own row, while 1920 by 1080 is already in the
  // ladder and must not appear twice.
  if (fits_canvas && std::ranges::find(rows, own) == rows.end()) rows.push_back(own);

  // With a single choice both rates are equal, and the test further down then keeps the same row
  // from being added twice.
  const std::uint32_t fps1 = fps_choices.empty() ? base.canvas_fps : fps_choices.front();
  const std::uint32_t fps2 = fps_choices.size() > 1 ? fps_choices[1] : fps1;
  std::vector<QualityCandidate> out;
  for (const auto& [w, h] : rows) {
    const std::uint32_t s = std::min(w, h);
    // With choices of 60, 30 and 15, the 480 and 540 rows get 30 only, 1080 and 720 get both 60
    // and 30, and the other sizes get 60 only. The third choice isn't used by the ladder.
    std::vector<std::uint32_t> rates{s < 600 ? fps2 : fps1};
    if ((s == 1080 || s == 720) && fps2 != fps1) rates.push_back(fps2);
    for (const auto f : rates) {
      out.push_back({.width = w, .height = h, .fps = f, .kbps = capped_kbps(kind, w, h, f, limits, ignore),
                     .codec = codec});
    }
  }
  return out;
}

// Starts from the size given and the highest offered rate, then pulls both towards what the
// platform recommends unless limits are ignored. The codec is left unset, because callers use only
// the size, rate and bitrate.
QualityCandidate recommended_quality(DestinationKind kind, const CanvasProfile& base, std::uint32_t width,
                                     std::uint32_t height, const std::vector<std::uint32_t>& fps_choices,
                                     const std::optional<PlatformLimits>& limits, bool ignore) {
  std::uint32_t fps = fps_choices.empty() ? std::max(base.canvas_fps, 1U) : fps_choices.front();
  if (limits_bind(limits, ignore)) {
    if (limits->recommended_width && limits->recommended_height) {
      // Both recommended sides must be present; with one alone the size stays as it was given.
      std::tie(width, height) = fit_even_size(width, height, *limits->recommended_width, *limits->recommended_height);
    }
    if (limits->recommended_fps) {
      fps = std::min(*limits->recommended_fps, fps);
      const std::uint32_t canvas = std::max(base.canvas_fps, 1U);
      if (fps > 0 && fps < canvas) {
        // Finds the smallest whole divisor of the canvas rate that brings it to the recommended
        // rate or below. For 50 fps and a recommended 30, i starts at 2 and gives 25. For 50 and
        // 20 it starts at 3, moves on to 5 because 3 and 4 don't divide 50, and gives 10. The loop
        // ends at i equal to the canvas rate at the latest, which gives 1.
        std::uint32_t i = (canvas + fps - 1) / fps;
        while (i < canvas && canvas % i != 0) ++i;
        fps = std::max(canvas / i, 1U);
      } else {
        fps = canvas;
      }
    }
  }
  return {.width = width, .height = height, .fps = fps, .kbps = capped_kbps(kind, width, height, fps, limits, ignore)};
}

// 6000 reads as 6 Mbps and 4500 as 4.5 Mbps. From 10000 up a value that isn't a whole number of
// Mbps is rounded to one, so 14400 reads as 14 Mbps. The text can be the same for two bitrates,
// while the id keeps the exact kbps.
std::string option_bitrate_text(std::uint32_t kbps) {
  if (kbps % 1000 == 0) return fmt::format("{} Mbps", kbps / 1000);
  const double mbps = kbps / 1000.0;
  if (kbps < 10000) return fmt::format("{:.1f} Mbps", mbps);
  return fmt::format("{} Mbps", static_cast<std::uint32_t>(std::nearbyint(mbps)));
}

// An exact 16:9 size on the main canvas is named by its height alone, as in 1080p60_6000. The 852
// by 480 row isn't exact, as 852 × 9 is 7668 and 480 × 16 is 7680, so it becomes 852x480p30_1500.
// Vertical sizes always use both sides.
std::string quality_option_id(const QualityOptionResolved& q, bool main_canvas, bool several_codecs) {
  std::string id = main_canvas && q.width * 9 == q.height * 16
                       ? fmt::format("{}p{}_{}", q.height, q.fps, q.kbps)
                       : fmt::format("{}x{}p{}_{}", q.width, q.height, q.fps, q.kbps);
  // HEVC is marked in the id even when it is the single codec on offer, unlike in the label. With
  // several codecs H.264 is marked too, so two options that differ only in codec keep separate
  // ids.
  if (several_codecs || q.codec != VideoCodec::H264) id += "_" + std::string(codec_key(q.codec));
  return id;
}

std::string quality_option_label(const QualityOptionResolved& q, bool several_codecs) {
  std::string label = standard_resolution_label(q.width, q.height, q.fps) + " · " + option_bitrate_text(q.kbps);
  // HEVC can be written out here because the offered codecs are H.264 and HEVC and nothing else.
  if (q.codec != VideoCodec::H264 && several_codecs) label += " · HEVC";
  return label;
}

// Plans a copy of the input in which only this destination has the candidate quality, then reads
// from that trial both what the destination would really get and whether the change may happen
// now. The input and the current plan stay untouched, so it can be called for one candidate after
// another. It runs the whole planner each time.
OptionVerdict quality_option_check(const PlanInput& input, const std::string& id, const DestinationQuality& candidate,
                                   const OptionCheckContext& ctx) {
  const EncodePlan& current = *ctx.plan;
  const auto today = current.destinations.find(id);
  PlanInput trial_input = input;
  for (auto& row : trial_input.destinations) {
    if (row.id != id) continue;
    row.quality = candidate;
    // The light settings are cleared so that the trial reflects the candidate and not the lighter
    // route the destination may be on today.
    row.light = false;
    row.on_lighter_route = false;
    // A destination that is absent from the current plan is treated as if it were being turned on,
    // so the user sees what the quality would mean once it streams.
    if (today == current.destinations.end()) {
      row.enabled_now = true;
      row.can_start = true;
      row.standby = false;
    }
  }
  const EncodePlan trial = plan_encode_groups(trial_input);

  OptionVerdict v;
  std::string group = "main";
  if (const auto it = trial.destinations.find(id); it != trial.destinations.end()) {
    v.resolved = resolved_of(it->second.quality);
    group = it->second.group_id;
    v.shared_with = it->second.shared_with;
    v.auto_fitted = it->second.auto_fitted;
    v.note = it->second.quality_note;
  } else {
    // If the trial still has no place for the destination, the main stream's quality is shown and
    // the group stays "main".
    v.resolved = resolved_of(input.main_profile.quality);
  }
  // The planner's own note takes priority; the platform's recommendation fills in only when there
  // is none and limits count.
  if (!v.note && !ctx.ignore && ctx.limits) {
    v.note = recommendation_note(v.resolved.width, v.resolved.height, v.resolved.fps, *ctx.limits);
  }

  // Gives the first reason against the candidate, or nothing when it is allowed. Locks come first,
  // then the budget for a destination that isn't live, or the switch check for one that is.
  const auto reason = [&]() -> std::optional<std::string> {
    if (ctx.locked_reason) {
      // Under the OBS lock the quality in use now is the one that stays choosable, which may be a
      // custom or light one. Under the other locks it is the same as main.
      const bool let_through = ctx.locked_by_obs ? same_quality(candidate, ctx.current) : is_same_as_main(candidate);
      if (!let_through) return ctx.locked_reason;
    }
    const bool live = ctx.enabled && ctx.outputs_running;
    if (!live) {
      if (is_same_as_main(candidate)) return std::nullopt;
      // Sharing an encoder that already serves another destination, or staying in its own group,
      // adds no new one, so such a choice is allowed even when the trial is over budget.
      const bool joins_existing = std::ranges::any_of(current.groups, [&](const PlannedGroup& g) {
        return g.id == group && std::ranges::any_of(g.members, [&](const std::string& m) { return m != id; });
      });
      const bool stays = today != current.destinations.end() && today->second.group_id == group;
      if (joins_existing || stays) return std::nullopt;
      if (trial.budget.status == BudgetStatus::Over) {
        return trial.budget.note.value_or(std::string(encode_budget_exceeded_text()));
      }
      return std::nullopt;
    }
    // While live, the two plans are compared along with what is running, since a change that fits
    // the budget may still interrupt other destinations.
    const auto verdict = quality_switch_check({.skip_id = id,
                                               .changed_ids = {id},
                                               .new_plan = &trial,
                                               .old_plan = &current,
                                               .running = ctx.running,
                                               .senders = ctx.senders,
                                               .new_input = &trial_input});
    if (std::holds_alternative<switch_verdict::Allowed>(verdict)) return std::nullopt;
    return restart_reason(verdict);
  }();
  v.disabled_reason = reason;
  // Allowed is derived from the reason, so a refused option always has a text to show.
  v.allowed = !reason;
  return v;
}

// The order decides. Running Studio outputs win over everything, and a live OBS stream wins over a
// Studio that is merely open. An open Studio in turn wins over an OBS that is set to send to the
// ingest but isn't streaming yet.
StreamSource stream_source(const SourceFacts& f) {
  if (f.outputs_running) return StreamSource::Studio;
  if (f.obs_active || f.hub_live) return StreamSource::Obs;
  if (f.studio_running) return StreamSource::Studio;
  if (f.obs_answered && f.obs_to_ingest) return StreamSource::Obs;
  return StreamSource::None;
}

namespace {

QualityCanvasSummary summary_of(const EncodeQuality& q) {
  return {.width = q.width, .height = q.height, .fps = q.fps, .kbps = q.kbps, .codec = q.codec,
          .audio_kbps = q.audio_kbps};
}

// Canvas and encoded picture get the same size, so nothing is scaled. Rate, bitrate, audio,
// keyframe interval and codec come from the general output settings.
CanvasProfile vertical_profile_of(std::uint32_t width, std::uint32_t height, const VideoProfile& settings) {
  return {.canvas_width = width,
          .canvas_height = height,
          .canvas_fps = settings.fps,
          .quality = {.width = width,
                      .height = height,
                      .fps = settings.fps,
                      .kbps = settings.kbps,
                      .keyframe_s = settings.keyframe_s,
                      .audio_kbps = settings.audio_kbps,
                      .codec = settings.codec,
                      .canvas = DestinationCanvas::Vertical}};
}

// Returns the first lock that applies, or null when there is none; the texts are literals, so the
// pointer stays valid. by_obs is reset first and set for the OBS lock alone. A direct server is
// tested before OBS, so it keeps the stricter rule that leaves only the same as main.
const char* locked_text(const DestinationConfig& d, const QualityOptionsFacts& f, bool enabled, bool from_obs,
                        bool& by_obs) {
  by_obs = false;
  const auto transport = d.url ? direct_kind_of(*d.url) : std::nullopt;
  if (transport) return "SRT, RIST and WebRTC servers get the full stream from the Studio.";
  if (from_obs && enabled) {
    by_obs = true;
    return "Stop and start the stream again to change a destination's quality while streaming from OBS.";
  }
  if (d.kind == DestinationKind::Twitch && d.enhanced && d.canvas == DestinationCanvas::Main) {
    return "Twitch Enhanced Broadcasting sets the quality ladder automatically.";
  }
  if (d.canvas == DestinationCanvas::Vertical && f.config.vertical_source == VerticalSource::Cut) {
    return "Cut-from-stream copies from your main stream; switch Vertical source to Canvas for custom vertical "
           "quality.";
  }
  return nullptr;
}

// Collects the limits first, then the same-as-main option, then the filtered candidates, and last
// the bounds for a custom quality and the recommended mark. The order matters, as the limits and
// the current quality feed the check of every option.
DestinationQualityOptions destination_options(const DestinationConfig& d, const QualityOptionsFacts& f,
                                              const CanvasProfile& vertical_base) {
  const bool enabled = d.enabled || f.enabled.contains(d.id);
  const bool from_obs = !f.outputs_running && f.hub_live;
  const bool vertical = d.canvas == DestinationCanvas::Vertical;
  const auto transport = d.url ? direct_kind_of(*d.url) : std::nullopt;

  DestinationQualityOptions out;
  out.id = d.id;
  out.canvas = d.canvas;
  bool by_obs = false;
  if (const char* text = locked_text(d, f, enabled, from_obs, by_obs)) out.locked_reason = text;

  // For a WHIP server the setting to ignore service limits has no effect.
  const bool ignore = transport == DirectKind::Whip ? false : f.config.advanced.ignore_service_limits;
  const bool twitch_eb = d.kind == DestinationKind::Twitch && d.enhanced && !vertical && !transport;
  // Left empty when limits are ignored or Twitch sets the ladder itself. The frame rate and codec
  // helpers take no ignore flag, so the empty value is what lifts the limits for them.
  std::optional<PlatformLimits> limits;
  if (!ignore && !twitch_eb) limits = platform_stream_limits(d.kind, d.brand, vertical);

  out.current = d.quality;
  std::optional<QualityCandidate> light_candidate;
  // A light destination is stored as the same as main but really gets the light quality, so that
  // is reported as current. It also becomes a candidate, so that the list can contain the quality
  // in use.
  if (d.light && is_same_as_main(d.quality) && !vertical && !transport) {
    const auto light = light_quality_for_limits(f.input.main_profile, limits, ignore);
    out.current = light;
    light_candidate = QualityCandidate{light.width, light.height, light.fps, light.kbps, light.codec};
  }
  if (const auto it = f.resolved.find(d.id); it != f.resolved.end()) out.resolved = it->second;

  const CanvasProfile& base = vertical ? vertical_base : f.input.main_profile;
  const std::uint32_t canvas_fps = std::max(base.canvas_fps, 1U);
  const auto fps_choices = offered_fps_choices(canvas_fps, limits);
  const auto codecs = offered_codecs(f.hevc_allowed, limits);
  const bool several = codecs.size() > 1;
  // Keeps the canvas's codec when it is offered, else takes the first offered one; the list is
  // never empty.
  const VideoCodec default_codec =
      std::ranges::find(codecs, base.quality.codec) != codecs.end() ? base.quality.codec : codecs.front();

  // The context points at the plan in the facts and holds the current quality after the light
  // adjustment, which is what the OBS lock compares with.
  const OptionCheckContext ctx{.locked_reason = out.locked_reason,
                               .locked_by_obs = by_obs,
                               .limits = limits,
                               .plan = &f.plan,
                               .current = out.current,
                               .outputs_running = f.outputs_running,
                               .enabled = enabled,
                               .ignore = ignore,
                               .running = f.running,
                               .senders = f.senders};
  const auto option_of = [&](const OptionVerdict& v, std::string id, std::string label, DestinationQuality q) {
    return QualityOption{.id = std::move(id),
                         .label = std::move(label),
                         .quality = std::move(q),
                         .resolved = v.resolved,
                         .auto_fitted = v.auto_fitted,
                         .note = v.note,
                         .shares_encoder_with = v.shared_with,
                         .allowed = v.allowed,
                         .disabled_reason = v.disabled_reason};
  };

  const auto same = quality_option_check(f.input, d.id, SameAsMain{}, ctx);
  std::string same_label =
      twitch_eb ? "Twitch Enhanced Broadcasting (Auto)"
                : fmt::format("{}{} · {})", same.auto_fitted ? "Same as main (Auto-fit: " : "Same as main (",
                              standard_resolution_label(same.resolved.width, same.resolved.height, same.resolved.fps),
                              option_bitrate_text(same.resolved.kbps));
  // Must go in first: the recommended mark at the end takes the front of the list to be the same
  // as main.
  out.options.push_back(option_of(same, "same_as_main", std::move(same_label), SameAsMain{}));
  // A direct server gets no list of sizes, no custom limits and no recommended mark, just this one
  // option.
  if (transport) return out;

  auto candidates = quality_ladder(d.kind, vertical, base, fps_choices, default_codec, limits, ignore);
  if (light_candidate) candidates.push_back(*light_candidate);
  // Qualities already being encoded for other destinations are offered too, since picking one can
  // share that encoder. Groups with renditions, groups of the other canvas and groups whose sole
  // member is this destination are passed over.
  for (const auto& g : f.plan.groups) {
    if (g.carries_renditions || (g.quality.canvas == DestinationCanvas::Vertical) != vertical) continue;
    if (std::ranges::none_of(g.members, [&](const std::string& m) { return m != d.id; })) continue;
    if (std::ranges::find(codecs, g.quality.codec) == codecs.end()) continue;
    candidates.push_back({g.quality.width, g.quality.height, g.quality.fps, g.quality.kbps, g.quality.codec});
  }
  std::vector<QualityCandidate> kept;
  for (auto c : candidates) {
    const auto verdict = check_output_geometry({c.width, c.height, c.fps, c.kbps, c.codec}, vertical,
                                               {base.canvas_width, base.canvas_height, canvas_fps}, limits, ignore);
    // A candidate that fails the geometry check is left out of the list altogether, rather than
    // shown as disabled with a reason.
    if (!std::holds_alternative<geometry_verdict::Ok>(verdict)) continue;
    // The default codec is filled in before the search for duplicates, so a candidate without a
    // codec and one that names the default count as the same.
    if (!c.codec) c.codec = default_codec;
    if (std::ranges::find(codecs, *c.codec) == codecs.end()) continue;
    if (std::ranges::find(kept, c) != kept.end()) continue;
    kept.push_back(c);
  }
  // Tallest first, then widest, fastest and highest bitrate. Candidates that differ only in codec
  // compare as equal and keep the order they were gathered in.
  std::ranges::stable_sort(kept, [](const QualityCandidate& a, const QualityCandidate& b) {
    return std::tie(a.height, a.width, a.fps, a.kbps) > std::tie(b.height, b.width, b.fps, b.kbps);
  });
  for (const auto& c : kept) {
    const CustomQuality q{c.width, c.height, c.fps, c.kbps, c.codec};
    const auto v = quality_option_check(f.input, d.id, q, ctx);
    // Id and label describe the quality asked for, while the option's resolved value shows what
    // the trial plan gives, which may have been fitted down.
    const QualityOptionResolved asked{c.width, c.height, c.fps, c.kbps, *c.codec};
    out.options.push_back(option_of(v, quality_option_id(asked, !vertical, several),
                                    quality_option_label(asked, several), q));
  }

  CustomQualityLimits custom;
  // The largest custom size starts at the canvas's encoded size, and a platform's limits on the
  // long and short side can then shrink it.
  std::tie(custom.max_width, custom.max_height) = std::pair{even_side(base.quality.width), even_side(base.quality.height)};
  if (limits) {
    std::tie(custom.max_width, custom.max_height) =
        fit_even_size(custom.max_width, custom.max_height, limits->max_long_side, limits->max_short_side);
    // A platform maximum of 0 means no cap is set, so the default bound stays.
    if (limits->max_kbps > 0 && limits->max_kbps < kMaxKbps) custom.max_kbps = limits->max_kbps;
  }
  custom.fps_choices = fps_choices;
  custom.codecs = codecs;
  // Begins from the largest custom size, after the platform's limits have been applied.
  const auto rec = recommended_quality(d.kind, base, custom.max_width, custom.max_height, fps_choices, limits, ignore);
  custom.recommended_width = rec.width;
  custom.recommended_height = rec.height;
  custom.recommended_fps = rec.fps;
  custom.recommended_kbps = rec.kbps;
  out.custom_limits = custom;

  // The same as main when it carries no note; else the first plain option at the recommended size and rate.
  if (!out.options.front().note) {
    out.options.front().recommended = true;
  } else {
    for (auto& o : out.options) {
      // Compares the resolved size and rate, not the ones asked for. The search stops at the first
      // match, so at most one option is marked, and none when nothing matches. The front option
      // can't match, because it carries a note here.
      if (!o.note && o.resolved.width == rec.width && o.resolved.height == rec.height && o.resolved.fps == rec.fps) {
        o.recommended = true;
        break;
      }
    }
  }
  return out;
}

}  // namespace

// Fills the parts shared by all destinations, then works out the options of each. The vertical
// summary appears only when there is a separate vertical picture, but a vertical base profile is
// always prepared, because vertical destinations get options either way.
GoLiveQualityOptionsResponse build_quality_options(const QualityOptionsFacts& f) {
  GoLiveQualityOptionsResponse out;
  out.source = f.source;
  out.budget = f.plan.budget;
  out.main = summary_of(f.input.main_profile.quality);

  const bool vertical_destination = std::ranges::any_of(
      f.config.destinations, [](const DestinationConfig& d) { return d.canvas == DestinationCanvas::Vertical; });
  // With Cut-from-stream there is no separate vertical picture to describe. Otherwise a reported
  // vertical canvas or one vertical destination is enough.
  const bool vertical_picture =
      f.config.vertical_source != VerticalSource::Cut && (f.vertical_canvas || vertical_destination);
  std::optional<CanvasProfile> picture;
  if (vertical_picture) {
    // A reported canvas of 1081 by 1921 becomes 1080 by 1920; without a report that same size is
    // assumed.
    const auto [w, h] = f.vertical_canvas ? std::pair{even_side(f.vertical_canvas->first), even_side(f.vertical_canvas->second)}
                                          : std::pair{1080U, 1920U};
    picture = vertical_profile_of(w, h, f.output_settings);
    out.vertical = summary_of(picture->quality);
  }
  // The profile the planner used comes first, so options are measured against the same picture as
  // the plan; then the picture built above, then 1080 by 1920.
  const CanvasProfile vertical_base = f.input.vertical_profile ? *f.input.vertical_profile
                                      : picture                ? *picture
                                                               : vertical_profile_of(1080, 1920, f.output_settings);
  // Results are keyed by id, and emplace keeps the first entry if an id appears twice.
  for (const auto& d : f.config.destinations) out.destinations.emplace(d.id, destination_options(d, f, vertical_base));
  return out;
}

}  // namespace corvalith::golive
