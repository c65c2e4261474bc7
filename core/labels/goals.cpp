/*
 * Converts goals between stored whole units and the display amounts people type, and checks a
 * typed goal before it is stored. Both directions use goal_scale, so they agree on how many
 * decimals a currency has. goal_from_view builds the goal step by step and hands it to
 * goal_amount_units for the target, which also serves for amounts applied to an existing goal.
 */
#include "core/labels/goals.hpp"

#include <algorithm>
#include <cmath>

#include "base/json/form.hpp"
#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "core/model/currency.hpp"

namespace corvalith::core {

// The words follow the order of GoalKind's enumerators; a new kind needs its word in the matching
// place.
CORVALITH_JSON_ENUM_FORM(GoalKind, "follows", "subs", "tips", "bits", "custom")

CORVALITH_JSON_RECORD_FORM(Goal, "Goal", json::field("id", &Goal::id), json::field("title", &Goal::title),
                           json::field("kind", &Goal::kind), json::field("target", &Goal::target),
                           json::field("current", &Goal::current, json::kDefault),
                           json::field("currency", &Goal::currency, json::kDefault),
                           json::field("starts_at", &Goal::starts_at, json::kDefault),
                           json::field("ends_at", &Goal::ends_at, json::kDefault))

CORVALITH_JSON_RECORD_FORM(GoalView, "GoalView", json::field("id", &GoalView::id, json::kDefault),
                           json::field("title", &GoalView::title), json::field("kind", &GoalView::kind),
                           json::field("target", &GoalView::target),
                           json::field("current", &GoalView::current, json::kDefault),
                           json::field("currency", &GoalView::currency, json::kDefault),
                           json::field("starts_at", &GoalView::starts_at, json::kDefault),
                           json::field("ends_at", &GoalView::ends_at, json::kDefault))

namespace {

// Stored units per display unit: 100 for USD, 1 for JPY, 1,000 for KWD. Counted goals, and a tips
// goal with no currency, use 1.
double goal_scale(GoalKind kind, const std::optional<std::string>& currency) {
  if (kind != GoalKind::Tips || !currency) return 1;
  return std::pow(10.0, currency_minor_units(base::ascii_upper(*currency)));
}

// NaN and the infinities are not whole; the finite test is needed because truncating an infinity
// gives the same infinity back.
bool whole(double x) { return std::isfinite(x) && std::trunc(x) == x; }

bool three_letters(std::string_view c) {
  return c.size() == 3 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
}

}  // namespace

GoalView goal_to_view(const Goal& goal) {
  // One scale serves both amounts: with USD, a target of 1234 shows as 12.34 and a current of 50
  // as 0.5.
  double scale = goal_scale(goal.kind, goal.currency);
  return {goal.id,
          goal.title,
          goal.kind,
          static_cast<double>(goal.target) / scale,
          static_cast<double>(goal.current) / scale,
          goal.currency,
          goal.starts_at,
          goal.ends_at};
}

std::string_view to_text(GoalProblem problem) noexcept {
  switch (problem) {
    case GoalProblem::NotWhole: return "This goal counts whole numbers.";
    case GoalProblem::TooLarge: return "That amount is too large.";
    case GoalProblem::NoCurrency: return "A tips goal needs a currency, like INR or USD.";
    case GoalProblem::TargetNotPositive: return "The target must be more than zero.";
    case GoalProblem::TargetNotWhole: return "The target must be a whole number.";
    case GoalProblem::CurrencyNotTips: return "Only tips goals have a currency.";
    case GoalProblem::Title: return "A goal needs a title of up to 80 characters.";
    case GoalProblem::BelowSmallestUnit: return "The target is smaller than the currency's smallest unit.";
  }
  // Reached only by a value outside the enumeration, since every named problem returns above.
  return {};
}

std::expected<std::int64_t, GoalProblem> goal_amount_units(const Goal& goal, double amount) {
  // Only tips may have a fraction. An infinite or NaN amount for any other kind also ends here,
  // not as TooLarge.
  if (goal.kind != GoalKind::Tips && !whole(amount)) return std::unexpected(GoalProblem::NotWhole);
  // Rounds to the nearest unit, halves away from zero: 0.125 USD gives 12.5 and is stored as 13.
  double a = std::round(amount * goal_scale(goal.kind, goal.currency));
  // Must come before the cast, which is undefined for NaN or a value out of range. Up to 1e15 a
  // double still holds every whole number exactly.
  if (!std::isfinite(a) || std::fabs(a) > 1e15) return std::unexpected(GoalProblem::TooLarge);
  return static_cast<std::int64_t>(a);
}

std::expected<Goal, GoalProblem> goal_from_view(const GoalView& view) {
  std::optional<std::string> currency;
  if (view.currency) {
    std::string c = base::ascii_upper(base::trim(*view.currency));
    // A blank currency counts as none, so a tips goal with only spaces there fails as NoCurrency.
    if (!c.empty()) currency = std::move(c);
  }
  const bool tips = view.kind == GoalKind::Tips;
  if (tips && (!currency || !three_letters(*currency))) {
    return std::unexpected(GoalProblem::NoCurrency);
  }
  // The finite test also catches NaN, which would slip past the comparison with zero.
  if (!std::isfinite(view.target) || view.target <= 0) return std::unexpected(GoalProblem::TargetNotPositive);
  if (!tips && !whole(view.target)) return std::unexpected(GoalProblem::TargetNotWhole);
  // Looks at the field as received, not the trimmed copy, so even an empty currency is refused on
  // a goal that is not for tips.
  if (!tips && view.currency) return std::unexpected(GoalProblem::CurrencyNotTips);
  // Trimmed only for counting: spaces around a title do not use up the 80 characters, but the
  // title is stored as typed.
  std::size_t title_chars = base::count_chars(base::trim(view.title));
  if (title_chars < 1 || title_chars > 80) return std::unexpected(GoalProblem::Title);

  Goal goal;
  goal.id = view.id;
  goal.title = view.title;
  goal.kind = view.kind;
  goal.currency = tips ? currency : std::nullopt;
  goal.starts_at = view.starts_at;
  goal.ends_at = view.ends_at;
  // Kind and currency must already be set on the goal, because the conversion reads its scale from
  // them. The macro passes a failure on to the caller.
  CORVALITH_TRY(goal.target, goal_amount_units(goal, view.target));
  // A positive target can still round to nothing: 0.004 USD is 0.4 of a minor unit and becomes 0.
  if (goal.target <= 0) return std::unexpected(GoalProblem::BelowSmallestUnit);
  return goal;
}

}  // namespace corvalith::core
