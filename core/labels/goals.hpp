// Goals: a target the audience fills (follows, subscriptions, bits, a money
// total of tips, or a custom count). Stored in whole units (a tips goal in
// the currency's minor units), shown and typed in display units; the rules
// convert between the two and check a goal built from the typed form.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::core {

enum class GoalKind : std::uint8_t { Follows, Subs, Tips, Bits, Custom };
CORVALITH_JSON_ENUM(GoalKind);

struct Goal {
  std::string id;
  std::string title;
  GoalKind kind = GoalKind::Follows;
  std::int64_t target = 0;  // minor units for tips, else a count
  std::int64_t current = 0;
  std::optional<std::string> currency;  // tips goals only: three letters A to Z
  std::int64_t starts_at = 0;
  std::optional<std::int64_t> ends_at;
  bool operator==(const Goal&) const = default;
};
CORVALITH_JSON_RECORD(Goal);

// The form the routes receive and answer: target and current in display
// units (major currency units for tips).
struct GoalView {
  std::string id;
  std::string title;
  GoalKind kind = GoalKind::Follows;
  double target = 0;
  double current = 0;
  std::optional<std::string> currency;
  std::int64_t starts_at = 0;
  std::optional<std::int64_t> ends_at;
  bool operator==(const GoalView&) const = default;
};
CORVALITH_JSON_RECORD(GoalView);

GoalView goal_to_view(const Goal& goal);

// What is wrong with a goal or an amount for it.
enum class GoalProblem : std::uint8_t {
  NotWhole,           // "This goal counts whole numbers."
  TooLarge,           // "That amount is too large."
  NoCurrency,         // "A tips goal needs a currency, like INR or USD."
  TargetNotPositive,  // "The target must be more than zero."
  TargetNotWhole,     // "The target must be a whole number."
  CurrencyNotTips,    // "Only tips goals have a currency."
  Title,              // "A goal needs a title of up to 80 characters."
  BelowSmallestUnit,  // "The target is smaller than the currency's smallest unit."
};
[[nodiscard]] std::string_view to_text(GoalProblem problem) noexcept;

// A display amount in the goal's stored units; negative amounts are allowed
// (a nudge may lower the progress).
[[nodiscard]] std::expected<std::int64_t, GoalProblem> goal_amount_units(const Goal& goal, double amount);

// A new goal with no progress, or the first problem.
[[nodiscard]] std::expected<Goal, GoalProblem> goal_from_view(const GoalView& view);

}  // namespace corvalith::core
