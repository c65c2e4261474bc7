// Sharing encodes to fit the budget: destinations whose platforms already
// changed their quality join another encode at a quality every member takes.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "golive/limits/platform_limits.hpp"
#include "golive/plan/plan_work.hpp"

namespace corvalith::golive::plan_work {

namespace {

// A possible merge of group q into group r. Both are positions in the current group list, so a
// candidate is worthless once the groups are rebuilt.
struct Candidate {
  std::size_t q = 0;
  std::size_t r = 0;
  EncodeQuality merged;
  std::uint32_t loss = 0;
  bool downgrade = false;
};

// Light encodes and those that carry renditions are neither moved nor joined.
bool usable(const Group& g) { return !g.light && !g.carries_renditions; }

// Whether one destination could take this quality. Values equal to a limit pass. Sizes are
// compared by longer and shorter side, so 1080x1920 is judged like 1920x1080.
bool accepts(const Row& m, const EncodeQuality& q, const Context& ctx) {
  if (!row_limits_apply(m, ctx)) return true;
  const PlatformLimits& l = *m.limits;
  const std::uint32_t longer = std::max(q.width, q.height), shorter = std::min(q.width, q.height);
  if (l.max_long_side < longer || l.max_short_side < shorter || l.max_fps < q.fps) return false;
  // The bitrate cap is looked up for the merged size and rate, not the row's present ones, as the
  // cap can depend on them.
  if (row_cap_for(m, q.width, q.height, q.fps) < q.kbps) return false;
  if (std::find(l.codecs.begin(), l.codecs.end(), q.codec) == l.codecs.end()) return false;
  if (l.max_keyframe_s < q.keyframe_s || l.max_audio_kbps < q.audio_kbps) return false;
  if (m.requires_cbr && !q.flag_b) return false;
  return !(l.requires_no_bframes && !q.flag_c);
}

// The first pass keeps a destination that still has exactly its canvas's quality.
bool keeps_canvas(const Row& m, const EncodeQuality& merged, const Context& ctx) {
  // These rows don't object in the first pass; whether they can join is left to the other checks.
  if (!m.adjustable || m.twitch_eb || m.light_eligible) return true;
  const EncodeQuality& c = ctx.canvas_quality_of(m);
  // Keyframes, audio bitrate and the flags are left out on purpose of the comparison: a merge that
  // changes only those still counts as keeping the canvas's quality.
  const auto same = [](const EncodeQuality& a, const EncodeQuality& b) {
    return a.width == b.width && a.height == b.height && a.fps == b.fps && a.kbps == b.kbps && a.canvas == b.canvas &&
           a.codec == b.codec;
  };
  if (!same(m.quality, c)) return true;
  return same(merged, m.quality);
}

// Works out the one quality both groups could share and returns nothing if any rule forbids it.
// The pair is ordered: q's members must be free to move, while r may hold members that can't
// change, so the caller tries both directions.
std::optional<Candidate> candidate(const std::vector<Row>& rows, const std::vector<Group>& groups, std::size_t qi,
                                   std::size_t ri, const Context& ctx, bool first_pass) {
  const Group& q = groups[qi];
  const Group& r = groups[ri];
  const EncodeQuality& a = q.quality;
  const EncodeQuality& b = r.quality;
  // There is no middle value between two codecs or canvases, so these must match already.
  if (a.codec != b.codec || a.canvas != b.canvas || a.flag_a != b.flag_a) return std::nullopt;
  const std::uint64_t area_a = std::uint64_t{a.width} * a.height, area_b = std::uint64_t{b.width} * b.height;
  EncodeQuality m = a;
  // Width and height come together from the picture with the smaller area, so the merged size is
  // one that a group already uses and not a mix of two shapes.
  std::tie(m.width, m.height) = area_b < area_a ? std::pair{b.width, b.height} : std::pair{a.width, a.height};
  // Neither group may be scaled up. 1280x720 and 960x960 both have 921,600 pixels, but each is
  // larger than the other on one side, so they can't share.
  if (m.width > std::min(a.width, b.width) || m.height > std::min(a.height, b.height)) return std::nullopt;
  m.fps = std::min(a.fps, b.fps);
  m.kbps = std::min(a.kbps, b.kbps);
  // The shorter interval suits both groups, with 1 s as the floor in case one is 0.
  m.keyframe_s = std::max(std::min(a.keyframe_s, b.keyframe_s), 1U);
  m.audio_kbps = std::min(a.audio_kbps, b.audio_kbps);
  // A restriction that either group carries holds for the shared encode.
  m.flag_b = a.flag_b || b.flag_b;
  m.flag_c = a.flag_c || b.flag_c;
  // Only size and frame rate count as a downgrade; a lower bitrate is measured as loss instead.
  const bool downgrade = !(a.width == b.width && a.height == b.height && a.fps == b.fps);

  const bool r_mergeable = std::all_of(r.members.begin(), r.members.end(), [&](std::size_t i) { return rows[i].mergeable; });
  // A group with a member that can't change accepts others only if its encode already is the
  // merged one. At 720p30, a 4,500 kbps group can join such a group at 3,000, but one at 2,000
  // can't, as that would lower the fixed member.
  if (!r_mergeable) {
    std::size_t adjustable_groups = 0;
    for (const auto& g : groups) {
      if (!usable(g) || g.quality.canvas != a.canvas) continue;
      if (std::any_of(g.members.begin(), g.members.end(), [&](std::size_t i) { return rows[i].adjustable; })) {
        ++adjustable_groups;
      }
    }
    // A difference in flag_b is tolerated if size and rate match, or if at most one group on this
    // canvas has adjustable members.
    const bool already = m.width == b.width && m.height == b.height && a.fps >= b.fps && a.kbps >= b.kbps &&
                         b.keyframe_s == m.keyframe_s && b.flag_c == m.flag_c && a.audio_kbps >= b.audio_kbps &&
                         (!downgrade || b.flag_b == m.flag_b || adjustable_groups <= 1);
    if (!already) return std::nullopt;
  }
  for (const Group* g : {&q, &r}) {
    for (std::size_t i : g->members) {
      if (!accepts(rows[i], m, ctx)) return std::nullopt;
      if (first_pass && !keeps_canvas(rows[i], m, ctx)) return std::nullopt;
    }
  }
  const std::uint32_t larger = std::max(a.kbps, b.kbps);
  // The loss is what the richer group gives up: 4,500 and 3,000 kbps merge at 3,000 with a loss of
  // 1,500.
  return Candidate{qi, ri, m, larger > m.kbps ? larger - m.kbps : 0, downgrade};
}

// Prefers merges that keep size and rate, then the smallest bitrate loss. The keys settle ties, so
// the choice doesn't depend on the order of the groups.
bool better(const Candidate& c, const Candidate& best, const std::vector<Group>& groups) {
  if (c.downgrade != best.downgrade) return !c.downgrade;
  if (c.loss != best.loss) return c.loss < best.loss;
  if (groups[c.q].key != groups[best.q].key) return groups[c.q].key < groups[best.q].key;
  return groups[c.r].key < groups[best.r].key;
}

// Needs at least one label; the caller words the case of no others itself.
std::string joined_labels(const std::vector<std::string>& labels) {
  if (labels.size() == 1) return labels[0];
  if (labels.size() == 2) return fmt::format("{} and {}", labels[0], labels[1]);
  std::string head;
  for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
    if (i != 0) head += ", ";
    head += labels[i];
  }
  return fmt::format("{}, and {}", head, labels.back());
}

// Moves both groups' rows to the merged quality. Only the rows are written, so the groups are
// stale afterwards until the caller rebuilds them.
void apply(std::vector<Row>& rows, const std::vector<Group>& groups, const Candidate& c, const Context& ctx) {
  const Group& q = groups[c.q];
  const Group& r = groups[c.r];
  // A merge into the canvas encode keeps that encode's name. Only r's name counts: if q was the
  // canvas encode, the result is named by its quality.
  const std::string key = r.key == "main" || r.key == "vertical" ? r.key : group_key_for_quality(c.merged);
  std::vector<std::size_t> moved = q.members;
  moved.insert(moved.end(), r.members.begin(), r.members.end());
  for (std::size_t i : moved) {
    Row& row = rows[i];
    // Compared before the quality is overwritten; afterwards no row would seem changed.
    const bool changed = row.quality != c.merged;
    row.key = key;
    row.quality = c.merged;
    row.separate_encode = c.merged != ctx.canvas_quality_of(row);
    if (changed) row.shared = true;
  }
  const std::string res = standard_resolution_label(c.merged.width, c.merged.height, c.merged.fps);
  const std::string rate = bitrate_text(c.merged.kbps);
  for (std::size_t i : moved) {
    Row& row = rows[i];
    // Rows whose quality has not been changed by sharing keep the cap they had. The mark stays
    // from earlier rounds, so a row merged before gets new text that names its present partners.
    if (!row.shared) continue;
    std::vector<std::string> others;
    for (std::size_t k : moved) {
      if (k != i) others.push_back(rows[k].dest->platform_label);
    }
    DestinationCap cap;
    cap.summary = fmt::format("Auto-fit: {} · {}", res, rate);
    cap.detail = others.empty()
                     ? fmt::format("Adjusted to {} · {} to stay within your PC's encoder limit.", res, rate)
                     : fmt::format("Shares {} · {} with {} to stay within your PC's encoder limit.", res, rate,
                                   joined_labels(others));
    cap.fps = c.merged.fps;
    cap.resolution = std::pair{c.merged.width, c.merged.height};
    cap.kbps = c.merged.kbps;
    cap.separate_encode = row.separate_encode;
    row.cap = std::move(cap);
  }
}

}  // namespace

// Makes one merge per round, the best of all ordered pairs, and measures the budget again, so no
// more quality is given up than needed. Stops as soon as the encodes fit.
void share_to_fit(std::vector<Row>& rows, std::vector<Group>& groups, const Context& ctx, bool first_pass) {
  while (!groups.empty() && budget_of(groups, ctx).status == BudgetStatus::Over) {
    std::optional<Candidate> best;
    for (std::size_t qi = 0; qi < groups.size(); ++qi) {
      const Group& q = groups[qi];
      if (!usable(q) || q.members.empty()) continue;
      // Every member of the moving group must be free to change; the other group is judged more
      // loosely when the candidate is built.
      if (!std::all_of(q.members.begin(), q.members.end(), [&](std::size_t i) { return rows[i].mergeable; })) continue;
      for (std::size_t ri = 0; ri < groups.size(); ++ri) {
        if (ri == qi || !usable(groups[ri])) continue;
        auto c = candidate(rows, groups, qi, ri, ctx, first_pass);
        if (c && (!best || better(*c, *best, groups))) best = std::move(c);
      }
    }
    // No pair can share, so this returns with the budget still exceeded.
    if (!best) return;
    apply(rows, groups, *best, ctx);
    // Rebuilding turns the rows' new keys into one group and gives the next round valid positions.
    groups = group_destinations(rows, ctx.renditions);
  }
}

}  // namespace corvalith::golive::plan_work
