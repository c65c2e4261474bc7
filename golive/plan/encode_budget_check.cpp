/*
 * Adds up the megapixels a second and the encoder sessions of a list of encodes on top of what
 * already runs, then compares both sums with the budget. Both public functions go through judge,
 * which differs for them only in the encodes it counts first and the keys it skips. The comparison
 * uses the exact sum, and rounding comes in only for the figures handed back.
 */
#include "golive/plan/encode_budget_check.hpp"

#include <cmath>
#include <limits>

namespace corvalith::golive {

namespace {

constexpr double kNearLimit = 0.9;  // above this share of the limit the budget is tight

double mpx(std::uint32_t w, std::uint32_t h, std::uint32_t fps) {
  return static_cast<double>(w) * static_cast<double>(h) * static_cast<double>(fps) / 1'000'000.0;
}

// Stops at the largest value, since wrapping to 0 would make a huge count look as if it fits.
void add_session(std::uint32_t& sessions) {
  if (sessions != std::numeric_limits<std::uint32_t>::max()) ++sessions;
}

double tenth(double x) { return std::round(x * 10.0) / 10.0; }

// Tells whether an encode already yields the plain canvas picture, so that judge doesn't count the
// canvas a second time. Renditions or the Twitch profile make it a different encode even at the
// same size and rate.
bool is_canvas_encode(const BudgetEncode& e, const CanvasProfile& c) {
  return e.key == "main" && e.renditions.empty() && !e.twitch_profile && e.width == c.canvas_width &&
         e.height == c.canvas_height && e.fps == c.canvas_fps;
}

EncodeBudgetCheck judge(std::span<const BudgetEncode> first, std::span<const BudgetEncode> then,
                        std::span<const BudgetEncode> skip_keys, const CanvasProfile& canvas,
                        const EncodeBudgetInput& budget) {
  double used = budget.used_mpx_s;
  std::uint32_t sessions = budget.used_sessions;
  // A software budget only holds when it was measured or estimated for the processor.
  const bool counted = !budget.software_encoder || budget.source == BudgetSource::Bench ||
                       budget.source == BudgetSource::CpuDefault;
  if (counted) {
    bool canvas_seen = false;
    const auto count = [&](const BudgetEncode& e) {
      add_session(sessions);
      used += mpx(e.width, e.height, e.fps);
      for (const auto& r : e.renditions) {
        add_session(sessions);
        used += mpx(r.width, r.height, e.fps);
      }
      canvas_seen = canvas_seen || is_canvas_encode(e, canvas);
    };
    for (const auto& e : first) count(e);
    for (const auto& e : then) {
      bool replaced = false;
      for (const auto& r : skip_keys) replaced = replaced || r.key == e.key;
      if (!replaced) count(e);
    }
    // A planned encode that was replaced never reaches count, so it can't stand for the canvas
    // here.
    if (budget.count_canvas_encode && !canvas_seen) {
      add_session(sessions);
      used += mpx(canvas.canvas_width, canvas.canvas_height, canvas.canvas_fps);
    }
  }
  std::optional<std::uint32_t> max;
  if (budget.max_sessions) {
    // One session is held back only when more than one exists: 3 becomes 2, but 1 stays 1.
    max = budget.reserve_session && *budget.max_sessions > 1 ? *budget.max_sessions - 1 : *budget.max_sessions;
  }
  EncodeBudgetCheck out;
  out.source = budget.source;
  out.note = budget.note;
  out.max_sessions = max;
  out.used_sessions = sessions;
  out.used_mpx_s = tenth(used);
  // A known source without limits goes on and ends as Ok.
  if (!budget.limit_mpx_s && !max && budget.source == BudgetSource::Unknown) {
    out.status = BudgetStatus::Unknown;
    return out;
  }
  out.limit_mpx_s = budget.limit_mpx_s ? std::optional(tenth(*budget.limit_mpx_s)) : std::nullopt;
  // Exactly at the limit still fits; only more than it is over.
  const bool over = (max && sessions > *max) || (budget.limit_mpx_s && used > *budget.limit_mpx_s);
  if (over) {
    out.status = BudgetStatus::Over;
  } else if (budget.limit_mpx_s && used > kNearLimit * *budget.limit_mpx_s) {
    out.status = BudgetStatus::Limit;
  } else {
    out.status = BudgetStatus::Ok;
  }
  return out;
}

}  // namespace

EncodeBudgetCheck check_encode_budget(std::span<const BudgetEncode> encodes, const CanvasProfile& canvas,
                                      const EncodeBudgetInput& budget) {
  return judge({}, encodes, {}, canvas, budget);
}

EncodeBudgetCheck check_encode_budget_with(std::span<const BudgetEncode> planned, const CanvasProfile& canvas,
                                           const EncodeBudgetInput& budget,
                                           std::span<const BudgetEncode> replacements) {
  // The replacements go in twice: once to be counted, once as the keys to skip among the planned
  // encodes.
  return judge(replacements, planned, replacements, canvas, budget);
}

}  // namespace corvalith::golive
