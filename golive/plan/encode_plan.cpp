/*
 * Turns the enabled destinations into the encodes to run. Each destination becomes a row with a
 * quality and a group key, and rows with equal keys share one encode. While the budget is
 * exceeded, the plan goes through stronger and stronger steps: sharing, dropping renditions,
 * sharing again, then folding each canvas into one quality. A light encode is added last if it
 * still fits. Groups refer to rows by index and copy their quality and renditions, so a change to
 * rows or renditions must be followed by a new grouping.
 */
#include "golive/plan/encode_plan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "golive/crypto/crypto.hpp"
#include "golive/encode_group_order.hpp"
#include "golive/limits/output_checks.hpp"
#include "golive/plan/plan_work.hpp"

namespace corvalith::golive {

namespace pw = plan_work;

namespace {

constexpr std::uint32_t kStandbyVerticalWidth = 1080;
constexpr std::uint32_t kStandbyVerticalHeight = 1920;

// Clears the lowest bit, so 1081 becomes 1080, and lifts 0 and 1 to 2.
std::uint32_t even_at_least_2(std::uint32_t v) { return std::max(v & ~1U, 2U); }

bool planned(const PlanDestination& d) { return d.enabled_now && d.can_start && !d.standby; }

// The vertical canvas the plan compares with when the Studio has none.
CanvasProfile standby_vertical(const CanvasProfile& main) {
  // Bitrate, frame rate, codec and the rest are taken over from the main profile; only size and
  // canvas change.
  CanvasProfile v = main;
  v.canvas_width = kStandbyVerticalWidth;
  v.canvas_height = kStandbyVerticalHeight;
  v.quality.width = kStandbyVerticalWidth;
  v.quality.height = kStandbyVerticalHeight;
  v.quality.canvas = DestinationCanvas::Vertical;
  return v;
}

// WebRTC wants keyframes every 1 or 2 s, H.264 or HEVC and no B-frames.
CanvasProfile whip_adjusted(CanvasProfile p) {
  // Zero has to be replaced before the upper bound is applied, as the minimum would keep it: 0
  // becomes 1, 1 stays, 4 becomes 2.
  if (p.quality.keyframe_s == 0) p.quality.keyframe_s = 1;
  p.quality.keyframe_s = std::min(p.quality.keyframe_s, 2U);
  if (p.quality.codec != VideoCodec::Hevc) p.quality.codec = VideoCodec::H264;
  p.no_bframes = true;
  return p;
}

// The state the planning steps pass along. Rows and context point into the caller's PlanInput,
// which must outlive this, and the group members are positions in rows, so rows must not be
// reordered without grouping again.
struct Work {
  pw::Context ctx;
  CanvasProfile main_profile;  // after the WebRTC adjustment
  CanvasProfile vertical_profile;
  EncodeQuality light;
  bool whip_present = false;
  std::vector<pw::Row> rows;
  std::vector<pw::Group> groups;
  // In the order they were dropped, from the back of the rendition list.
  std::vector<RenditionStep> dropped;
};

// Row for a Twitch destination whose encode carries the renditions. It takes the main encode's
// quality if there is one, otherwise the main profile fitted to the reference limits. It shares
// "main" only if that equals the main quality in every field; since the main quality is taken
// after the WebRTC adjustment, a WHIP destination can push this row into its own group.
pw::Row twitch_eb_row(const PlanDestination& d, const Work& w) {
  const PlanInput& in = *w.ctx.input;
  pw::Row r;
  r.dest = &d;
  r.twitch_eb = true;
  r.quality = in.main_encode ? in.main_encode->quality : fit_profile_to_reference_limits(in.main_profile);
  r.key = r.quality == w.ctx.main_quality ? "main" : "twitch_eb";
  r.separate_encode = r.key == "twitch_eb";
  return r;
}

// Row for every other destination. The resolved quality decides the key: a full match with the
// main, light or vertical quality gives that fixed name, anything else a key made from the quality
// itself, so equal qualities still meet in one group.
pw::Row resolved_row(const PlanDestination& d, const Work& w) {
  const PlanInput& in = *w.ctx.input;
  pw::Row r;
  r.dest = &d;
  r.light_eligible = !d.vertical && d.light && !d.transport;
  const CanvasProfile& canvas = d.vertical ? w.vertical_profile : w.main_profile;
  auto res = resolve_destination_quality(d, canvas, in.vertical_from_cut, in.ignore_service_limits);
  r.quality = res.quality;
  r.cap = std::move(res.cap);
  r.limits_note = std::move(res.note);
  r.limits = std::move(res.limits);
  r.separate_encode = res.separate_encode;
  r.auto_fitted = res.auto_fitted;
  // Main is tried before light, so a light destination whose quality equals the main one joins
  // "main" and is not marked light.
  if (!d.vertical && r.quality == w.ctx.main_quality) {
    r.key = "main";
  } else if (r.light_eligible && r.quality == w.light) {
    r.key = "light";
  } else if (d.vertical && r.quality == w.ctx.vertical_quality) {
    r.key = "vertical";
  } else {
    r.key = group_key_for_quality(r.quality);
  }
  // Only a destination that follows the main picture may have its quality changed later to save
  // encodes; one with a quality of its own keeps it.
  r.adjustable = std::holds_alternative<SameAsMain>(d.quality) && !r.light_eligible;
  r.mergeable = r.adjustable && r.auto_fitted;
  r.light = r.key == "light";
  r.requires_cbr = r.limits && r.limits->requires_cbr;
  return r;
}

// The last resort: the adjustable destinations of a canvas share its encode at
// one quality every one of their platforms takes.
void fold_into_canvas(Work& w, bool vertical) {
  const PlanInput& in = *w.ctx.input;
  // Judged anew on each call: if folding the main canvas was enough, the vertical one is left
  // alone.
  if (pw::budget_of(w.groups, w.ctx).status != BudgetStatus::Over) return;
  if (vertical && in.vertical_from_cut) return;
  const std::string label = vertical ? "vertical" : "main";
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < w.rows.size(); ++i) {
    const auto& r = w.rows[i];
    if (r.vertical() == vertical && r.adjustable && !r.twitch_eb && !r.light_eligible) members.push_back(i);
  }
  if (members.empty()) return;
  const bool one_key = std::all_of(members.begin(), members.end(),
                                   [&](std::size_t i) { return w.rows[i].key == w.rows[members[0]].key; });
  // These members already share "main", and the canvas encode is counted in any case, so they keep
  // their quality.
  if (one_key && !vertical && in.budget.count_canvas_encode && w.rows[members[0]].key == "main") return;

  const EncodeQuality& base = vertical ? w.ctx.vertical_quality : w.ctx.main_quality;
  EncodeQuality c = base;
  c.width = even_at_least_2(c.width);
  c.height = even_at_least_2(c.height);
  c.fps = std::max(c.fps, 1U);
  bool cbr_demand = false;
  // Narrows the shared quality member by member. Size, frame rate and audio bitrate can only go
  // down, so the strictest platform decides them.
  for (std::size_t i : members) {
    const auto& m = w.rows[i];
    if (!pw::row_limits_apply(m, w.ctx)) continue;
    const PlatformLimits& l = *m.limits;
    std::tie(c.width, c.height) = fit_even_size(c.width, c.height, l.max_long_side, l.max_short_side);
    if (l.max_fps < c.fps) c.fps = fit_frame_rate(c.fps, l.max_fps);
    if (std::find(l.codecs.begin(), l.codecs.end(), c.codec) == l.codecs.end()) {
      c.codec = l.codecs.empty() ? VideoCodec::H264 : l.codecs.front();
    }
    // A keyframe interval of 0 is treated like one that is too long. A platform that names no
    // interval of its own leaves the value as it is.
    if ((c.keyframe_s == 0 || c.keyframe_s > l.max_keyframe_s) && l.keyframe_s != 0) c.keyframe_s = l.keyframe_s;
    c.audio_kbps = std::min(c.audio_kbps, l.max_audio_kbps);
    if (m.requires_cbr) c.flag_b = cbr_demand = true;
    if (l.requires_no_bframes) c.flag_c = true;
  }
  // Bitrate needs a second pass, because a platform's cap depends on the final size and rate. With
  // a base of 9000 and caps of 8000 and 6000, the result is 6000.
  c.kbps = base.kbps;
  for (std::size_t i : members) {
    const auto& m = w.rows[i];
    if (pw::row_limits_apply(m, w.ctx)) c.kbps = std::min(c.kbps, pw::row_cap_for(m, c.width, c.height, c.fps));
  }
  // A platform's demand for constant bitrate matters where the profile keeps to it.
  const CanvasProfile& profile = vertical ? w.vertical_profile : w.main_profile;
  const bool differs = c != base || (cbr_demand && profile.quality.flag_b);

  // Rows outside the fold that sit under the canvas name with another quality must leave it, as a
  // group has just one picture. They move to a key made from their own quality and count as
  // separate encodes.
  for (std::size_t i = 0; i < w.rows.size(); ++i) {
    auto& r = w.rows[i];
    if (r.vertical() != vertical || r.key != label || r.quality == c) continue;
    if (std::find(members.begin(), members.end(), i) != members.end()) continue;
    r.key = group_key_for_quality(r.quality);
    r.separate_encode = true;
  }
  std::string note;
  // Names the same session maximum the budget check uses: 3 with one held back reads as 2.
  if (in.budget.max_sessions) {
    const std::uint32_t max = in.budget.reserve_session && *in.budget.max_sessions > 1 ? *in.budget.max_sessions - 1
                                                                                      : *in.budget.max_sessions;
    note = max == 1 ? "Your PC can run 1 stream encode at once; lower main quality or turn off a platform."
                    : fmt::format("Your PC can run {} stream encodes at once; lower main quality or turn off a platform.",
                                  max);
  } else {
    note = "Your PC's video encoder is at capacity for separate encodes; lower main quality or turn off a platform.";
  }
  const std::string summary =
      fmt::format("Shared cap: {} · {}", standard_resolution_label(c.width, c.height, c.fps), bitrate_text(c.kbps));
  // All members end up in the canvas group at the shared quality, and only the notes differ. If
  // that quality is just the canvas's own, earlier caps are cleared. A member that already had it
  // keeps its earlier cap text, and one that had to change gets the shared cap and its reason.
  for (std::size_t i : members) {
    auto& r = w.rows[i];
    const bool already = r.quality == c;
    r.key = label;
    r.quality = c;
    r.separate_encode = false;
    r.shared = false;
    if (!differs) {
      r.capped = false;
      r.auto_fitted = false;
      r.cap.reset();
    } else if (already) {
      r.capped = false;
    } else {
      r.capped = true;
      r.auto_fitted = true;
      r.cap = DestinationCap{.kbps = c.kbps,
                             .resolution = std::pair{c.width, c.height},
                             .fps = c.fps,
                             .separate_encode = false,
                             .summary = summary,
                             .detail = note};
    }
  }
  // Keys and qualities have changed, so the old groups no longer match the rows.
  w.groups = pw::group_destinations(w.rows, w.ctx.renditions);
}

// Reads the row's limits without a check, so the caller must first ask row_limits_apply. Longer
// and shorter side are compared separately, which makes the orientation irrelevant.
bool light_fits_limits(const pw::Row& r, const EncodeQuality& light) {
  const PlatformLimits& l = *r.limits;
  const std::uint32_t longer = std::max(light.width, light.height), shorter = std::min(light.width, light.height);
  return l.max_long_side >= longer && l.max_short_side >= shorter && l.max_fps >= light.fps &&
         pw::row_cap_for(r, light.width, light.height, light.fps) >= light.kbps &&
         std::find(l.codecs.begin(), l.codecs.end(), VideoCodec::H264) != l.codecs.end() &&
         l.max_keyframe_s >= light.keyframe_s && l.max_audio_kbps >= light.audio_kbps &&
         (!l.requires_no_bframes || light.flag_c);
}

// Destinations on a slow route take the light encode, when the budget allows one more.
void add_light_encode(Work& w) {
  const PlanInput& in = *w.ctx.input;
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < w.rows.size(); ++i) {
    const auto& r = w.rows[i];
    if (!r.dest->on_lighter_route || r.vertical() || r.dest->transport || r.twitch_eb || r.light_eligible) continue;
    // A destination at or below the light bitrate would gain nothing from the switch.
    if (r.quality.canvas != DestinationCanvas::Main || r.quality.kbps <= w.light.kbps) continue;
    if (pw::row_limits_apply(r, w.ctx) && !light_fits_limits(r, w.light)) continue;
    members.push_back(i);
  }
  // With WHIP simulcast the light encode is wanted even if no destination takes it yet.
  const bool keep_ready = in.whip_simulcast && w.whip_present;
  if (members.empty() && !keep_ready) return;
  // The change is made on copies, so a plan that turns out over budget is dropped and the current
  // one stays untouched.
  auto rows = w.rows;
  for (std::size_t i : members) {
    auto& r = rows[i];
    r.key = "light";
    r.quality = w.light;
    // Constant bitrate is asked for only where the platform demands it. The rows may differ in
    // this, and grouping then turns it on for the whole encode.
    r.quality.flag_b = pw::row_limits_apply(r, w.ctx) && r.requires_cbr;
    r.separate_encode = true;
    r.light = true;
  }
  auto groups = pw::group_destinations(rows, w.ctx.renditions);
  // No row uses this group, so its quality has to be given here instead of coming from a first
  // member.
  if (keep_ready && std::none_of(groups.begin(), groups.end(), [](const pw::Group& g) { return g.key == "light"; })) {
    groups.push_back({.key = "light", .members = {}, .renditions = {}, .quality = w.light, .light = true});
  }
  if (pw::budget_of(groups, w.ctx).status == BudgetStatus::Over) return;
  w.rows = std::move(rows);
  w.groups = std::move(groups);
}

std::optional<std::string> quality_note(const pw::Row& r, const Work& w) {
  if (r.twitch_eb) {
    if (w.dropped.empty()) return std::nullopt;
    // Renditions were dropped from the back of the list, so the heights are sorted to read from
    // high to low, such as "720p, 480p".
    std::vector<std::uint32_t> heights;
    for (const auto& d : w.dropped) heights.push_back(d.height);
    std::sort(heights.rbegin(), heights.rend());
    std::string list;
    for (std::size_t i = 0; i < heights.size(); ++i) list += fmt::format("{}{}p", i == 0 ? "" : ", ", heights[i]);
    return fmt::format("Twitch's smaller versions ({}) are off so everything fits your PC's encoder.", list);
  }
  if (pw::row_limits_apply(r, w.ctx)) return recommendation_note(r.quality.width, r.quality.height, r.quality.fps, *r.limits);
  // The resolver's note is shown only when there are no limits at all; limits that exist but don't
  // apply give no note.
  if (!r.limits) return r.limits_note;
  return std::nullopt;
}

}  // namespace

namespace plan_work {

// Builds one group for each key. The first row with a key supplies the quality; later rows add
// only their membership, flag_b, the Twitch profile, the light mark and the renditions. Rows under
// one key must therefore agree in everything else. The groups come out sorted by key, the members
// in row order.
std::vector<Group> group_destinations(const std::vector<Row>& rows, const std::vector<RenditionStep>& renditions) {
  std::map<std::string, Group> by_key;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    auto [it, fresh] = by_key.try_emplace(r.key);
    Group& g = it->second;
    if (fresh) {
      g.key = r.key;
      g.members = {i};
      if (r.twitch_eb) g.renditions = renditions;
      g.quality = r.quality;
      g.twitch_profile = r.dest->twitch_profile_flag != 0;
      g.light = r.light;
      g.carries_renditions = r.twitch_eb;
      continue;
    }
    g.members.push_back(i);
    g.quality.flag_b = g.quality.flag_b || r.quality.flag_b;
    g.twitch_profile = g.twitch_profile || r.dest->twitch_profile_flag != 0;
    g.light = g.light || r.light;
    if (r.twitch_eb) {
      g.carries_renditions = true;
      if (g.renditions.empty()) g.renditions = renditions;
    }
  }
  std::vector<Group> out;
  for (auto& [key, g] : by_key) out.push_back(std::move(g));
  return out;
}

// Keys and renditions are passed as views into the groups, which is enough because the check
// finishes before this returns.
EncodeBudgetCheck budget_of(const std::vector<Group>& groups, const Context& ctx) {
  std::vector<BudgetEncode> encodes;
  for (const auto& g : groups) {
    encodes.push_back({g.key, g.quality.width, g.quality.height, g.quality.fps, g.renditions, g.twitch_profile});
  }
  return check_encode_budget(encodes, ctx.input->main_profile, ctx.input->budget);
}

bool row_limits_apply(const Row& r, const Context& ctx) { return limits_apply(r.limits, *r.dest, ctx.ignore()); }

// The row must have limits; they are read without a check.
std::uint32_t row_cap_for(const Row& r, std::uint32_t width, std::uint32_t height, std::uint32_t fps) {
  return tier_max_kbps(*r.limits, width, height, fps);
}

}  // namespace plan_work

// Gives equal qualities equal names across calls. The readable part shows canvas, size, rate,
// bitrate and codec, as in "g_1280x720_30_3000_" and so on, and the first four digest bytes tell
// apart qualities that differ only in keyframe interval, audio bitrate, flag_a or flag_c. The
// field flag_b is left out: rows that differ only there share a group, and grouping merges it.
std::string group_key_for_quality(const EncodeQuality& q) {
  Bytes bytes;
  bytes.push_back(static_cast<std::uint8_t>(q.canvas));
  put_u32(bytes, q.width);
  put_u32(bytes, q.height);
  put_u32(bytes, q.fps);
  bytes.push_back(q.flag_a);
  put_u32(bytes, q.kbps);
  bytes.push_back(static_cast<std::uint8_t>(q.codec));
  put_u32(bytes, q.keyframe_s);
  bytes.push_back(q.flag_c ? 1 : 0);
  put_u32(bytes, q.audio_kbps);
  const Sha256 digest = sha256_of_parts({ByteView(bytes.data(), bytes.size())});
  return fmt::format("{}_{}x{}_{}_{}_{}_{:02x}{:02x}{:02x}{:02x}",
                     q.canvas == DestinationCanvas::Vertical ? "g_v" : "g", q.width, q.height, q.fps, q.kbps,
                     codec_key(q.codec), digest[0], digest[1], digest[2], digest[3]);
}

// Whole megabits drop the decimals, so 6000 gives "6 Mbps"; below 10000 one decimal is kept, so
// 4500 gives "4.5 Mbps"; above that it rounds, so 12500 gives "13 Mbps".
std::string bitrate_text(std::uint32_t kbps) {
  if (kbps % 1000 == 0) return fmt::format("{} Mbps", kbps / 1000);
  const double mbps = kbps / 1000.0;
  if (kbps < 10000) return fmt::format("{:.1f} Mbps", mbps);
  return fmt::format("{} Mbps", std::lround(mbps));
}

// The result holds views of the ids and renditions, so the groups must outlive it and stay
// unchanged; a temporary vector would leave them dangling.
std::vector<BudgetEncode> budget_encodes(const std::vector<PlannedGroup>& groups) {
  std::vector<BudgetEncode> out;
  for (const auto& g : groups) {
    out.push_back({g.id, g.quality.width, g.quality.height, g.quality.fps, g.renditions, g.twitch_profile});
  }
  return out;
}

// Plans all destinations together. The canvas and light qualities must be settled before the rows
// are made, because the rows take their keys by comparing with them.
EncodePlan plan_encode_groups(const PlanInput& in) {
  Work w;
  w.ctx.input = &in;
  w.vertical_profile = in.vertical_profile.value_or(standby_vertical(in.main_profile));
  w.ctx.vertical_quality = canvas_quality(w.vertical_profile);
  w.whip_present = std::any_of(in.destinations.begin(), in.destinations.end(), [](const PlanDestination& d) {
    return planned(d) && !d.vertical && d.transport == DirectKind::Whip;
  });
  // One planned WHIP destination on the main canvas adjusts the profile for every destination that
  // follows that canvas.
  w.main_profile = w.whip_present ? whip_adjusted(in.main_profile) : in.main_profile;
  w.ctx.main_quality = canvas_quality(w.main_profile);
  w.light = light_quality(in.main_profile, w.whip_present);
  if (in.main_encode) w.ctx.renditions = in.main_encode->renditions;

  bool any_eb = false;
  for (const auto& d : in.destinations) {
    if (!planned(d)) continue;
    const bool eb = d.enhanced && !d.vertical && d.kind == DestinationKind::Twitch && !d.transport && !d.light;
    any_eb = any_eb || eb;
    w.rows.push_back(eb ? twitch_eb_row(d, w) : resolved_row(d, w));
  }
  w.groups = pw::group_destinations(w.rows, w.ctx.renditions);
  // Judges the groups as they stand at the time of the call, so each step below runs only if the
  // earlier ones were not enough.
  const auto over = [&] { return pw::budget_of(w.groups, w.ctx).status == BudgetStatus::Over; };

  if (over()) pw::share_to_fit(w.rows, w.groups, w.ctx, true);
  // Renditions the user set in the Studio's own outputs stay as they are.
  if (any_eb && !(in.main_encode && in.main_encode->from_output_settings)) {
    // Gives up one rendition at a time from the back and stops as soon as the plan fits. With 720p
    // and 480p in that order, 480p goes first and 720p only if the plan is still over. The groups
    // hold copies of the list, hence the new grouping each round.
    while (over() && !w.ctx.renditions.empty()) {
      w.dropped.push_back(w.ctx.renditions.back());
      w.ctx.renditions.pop_back();
      w.groups = pw::group_destinations(w.rows, w.ctx.renditions);
    }
  }
  if (over()) pw::share_to_fit(w.rows, w.groups, w.ctx, false);
  if (over()) {
    fold_into_canvas(w, false);
    fold_into_canvas(w, true);
  }
  // Comes after the savings, so that it sees what room is left, and it never pushes the plan over
  // budget itself.
  add_light_encode(w);
  // Sorting moves only the groups; their members still point at the right rows. It has to happen
  // before the addresses of the groups are taken below.
  std::stable_sort(w.groups.begin(), w.groups.end(),
                   [](const pw::Group& a, const pw::Group& b) { return encode_group_before(a.key, b.key); });

  EncodePlan plan;
  plan.budget = pw::budget_of(w.groups, w.ctx);
  plan.main_quality = w.ctx.main_quality;
  if (std::any_of(in.destinations.begin(), in.destinations.end(),
                  [](const PlanDestination& d) { return planned(d) && d.vertical; })) {
    plan.vertical_quality = w.ctx.vertical_quality;
  }
  // Holds pointers into the group list, which must not grow or move while they are in use.
  std::map<std::string_view, const pw::Group*> by_key;
  for (const auto& g : w.groups) by_key.emplace(g.key, &g);
  for (const auto& r : w.rows) {
    DestinationPlan p;
    p.id = r.dest->id;
    p.group_id = r.key;
    if (auto it = by_key.find(r.key); it != by_key.end()) {
      for (std::size_t i : it->second->members) {
        // Lists the labels of the other destinations on this encode; the comparison is by id, so
        // the row itself is left out.
        if (w.rows[i].dest->id != r.dest->id) p.shared_with.push_back(w.rows[i].dest->platform_label);
      }
    }
    p.cap = r.cap;
    p.quality_note = quality_note(r, w);
    p.quality = r.quality;
    p.separate_encode = r.separate_encode;
    p.auto_fitted = r.auto_fitted;
    p.shared = r.shared;
    p.capped = r.capped;
    p.light = r.light;
    // If two rows carry the same id, the later one replaces the earlier.
    plan.destinations.insert_or_assign(p.id, std::move(p));
  }
  for (const auto& g : w.groups) {
    PlannedGroup out{.id = g.key, .renditions = g.renditions, .quality = g.quality, .twitch_profile = g.twitch_profile,
                     .light = g.light, .carries_renditions = g.carries_renditions};
    for (std::size_t i : g.members) {
      const auto& m = w.rows[i];
      out.members.push_back(m.dest->id);
      if (!pw::row_limits_apply(m, w.ctx)) continue;
      const std::uint32_t cap = pw::row_cap_for(m, g.quality.width, g.quality.height, g.quality.fps);
      // The lowest cap among the members at the group's picture, so 8000 and 6000 give 6000. It
      // stays empty when no member's limits apply.
      out.kbps_cap = out.kbps_cap ? std::min(*out.kbps_cap, cap) : cap;
    }
    plan.groups.push_back(std::move(out));
  }
  return plan;
}

// Resolves one destination as if it were alone: no budget, no sharing, no WebRTC adjustment of the
// main profile and no "light" group. The result can therefore differ from what the full plan gives
// the same destination.
DestinationPlan plan_single_destination(const CanvasProfile& main_profile,
                                        const std::optional<CanvasProfile>& vertical_profile, bool vertical_from_cut,
                                        const PlanDestination& row, bool ignore_service_limits,
                                        const std::optional<MainEncode>& main_encode) {
  const CanvasProfile vertical = vertical_profile.value_or(standby_vertical(main_profile));
  const EncodeQuality main_q = canvas_quality(main_profile);
  DestinationPlan out;
  out.id = row.id;
  const bool eb = row.enhanced && !row.vertical && row.kind == DestinationKind::Twitch && !row.transport && !row.light;
  if (eb) {
    out.quality = main_encode ? main_encode->quality : fit_profile_to_reference_limits(main_profile);
    out.group_id = out.quality == main_q ? "main" : "twitch_eb";
    out.separate_encode = out.group_id == "twitch_eb";
    return out;
  }
  auto res = resolve_destination_quality(row, row.vertical ? vertical : main_profile, vertical_from_cut,
                                         ignore_service_limits);
  // The same key rules as in the full plan, minus the light name: a light destination that doesn't
  // match the main quality gets a key made from its own.
  if (row.vertical && res.quality == canvas_quality(vertical)) {
    out.group_id = "vertical";
  } else if (!row.vertical && res.quality == main_q) {
    out.group_id = "main";
  } else {
    out.group_id = group_key_for_quality(res.quality);
  }
  out.cap = std::move(res.cap);
  out.quality_note = std::move(res.note);
  out.quality = res.quality;
  out.separate_encode = res.separate_encode;
  out.auto_fitted = res.auto_fitted;
  return out;
}

}  // namespace corvalith::golive
