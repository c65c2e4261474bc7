// The pure pieces of the chat bot's built-in commands: which one a word
// names, the arguments of the dice, quote, bet and counter commands, the
// dice and quote answers, and counter keys. Random numbers, storage and
// balances are the engine's.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvalith::core {

enum class BuiltinCommand : std::uint8_t {
  EightBall, Roulette, Duel, Accept, Deny, Dice, FollowAge, WatchTime, Uptime, Game, Title, Shoutout, Quote
};

// "!8ball", "!roll", "!so" ... compared after lower-casing.
std::optional<BuiltinCommand> builtin_command_kind(std::string_view word);

struct DiceRoll {
  std::uint32_t count = 1;  // 1 to 10
  std::uint32_t sides = 6;  // 2 to 1,000
  bool operator==(const DiceRoll&) const = default;
};

// Dice asked for in a form !roll does not take.
struct BadDice {};
// "Roll like !roll 2d6 (1 to 10 dice, 2 to 1000 sides)."
[[nodiscard]] std::string_view to_text(BadDice) noexcept;

// "2d6", "d20", "20" or nothing (one six-sided die).
[[nodiscard]] std::expected<DiceRoll, BadDice> parse_dice_args(std::optional<std::string_view> args);

// One random number per die; "rolled a d6: 4" or "rolled 3d6: 2 + 5 + 1 = 8".
std::string format_dice_roll(std::uint32_t count, std::uint32_t sides, std::span<const std::uint64_t> random);

namespace quote_request {
struct Random {
  bool operator==(const Random&) const = default;
};
struct Show {
  std::int64_t number = 0;
  bool operator==(const Show&) const = default;
};
struct Add {
  std::string text;
  bool operator==(const Add&) const = default;
};
struct Remove {
  std::int64_t number = 0;
  bool operator==(const Remove&) const = default;
};
struct Invalid {
  bool operator==(const Invalid&) const = default;
};
}  // namespace quote_request

struct QuoteRequest : std::variant<quote_request::Random, quote_request::Show, quote_request::Add,
                                   quote_request::Remove, quote_request::Invalid> {
  using variant::variant;
  using Random = quote_request::Random;
  using Show = quote_request::Show;
  using Add = quote_request::Add;
  using Remove = quote_request::Remove;
  using Invalid = quote_request::Invalid;
};

inline constexpr std::size_t kMaxQuoteChars = 400;

QuoteRequest parse_quote_args(std::optional<std::string_view> args);

// Quote #3: "text" (added by, 2024-05-01)
std::string format_quote(std::int64_t number, std::string_view text, std::string_view added_by, std::int64_t added_ms);

namespace counter_op {
struct Show {
  bool operator==(const Show&) const = default;
};
struct Adjust {
  std::int64_t by = 0;
  bool operator==(const Adjust&) const = default;
};
struct Set {
  std::int64_t value = 0;
  bool operator==(const Set&) const = default;
};
struct Reset {
  bool operator==(const Reset&) const = default;
};
struct Invalid {
  bool operator==(const Invalid&) const = default;
};
}  // namespace counter_op

struct CounterOp
    : std::variant<counter_op::Show, counter_op::Adjust, counter_op::Set, counter_op::Reset, counter_op::Invalid> {
  using variant::variant;
  using Show = counter_op::Show;
  using Adjust = counter_op::Adjust;
  using Set = counter_op::Set;
  using Reset = counter_op::Reset;
  using Invalid = counter_op::Invalid;
};

inline constexpr std::int64_t kMaxCounterStep = 1'000'000'000;

CounterOp parse_counter_op(std::span<const std::string_view> args);

namespace bet_result {
struct Accepted {
  std::int64_t amount = 0;
  bool operator==(const Accepted&) const = default;
};
struct Invalid {
  bool operator==(const Invalid&) const = default;
};
struct BelowMin {
  std::int64_t min = 0;
  bool operator==(const BelowMin&) const = default;
};
struct AboveMax {
  std::int64_t max = 0;
  bool operator==(const AboveMax&) const = default;
};
struct NotEnough {
  std::int64_t balance = 0;
  bool operator==(const NotEnough&) const = default;
};
}  // namespace bet_result

struct BetResult : std::variant<bet_result::Accepted, bet_result::Invalid, bet_result::BelowMin,
                                bet_result::AboveMax, bet_result::NotEnough> {
  using variant::variant;
  using Accepted = bet_result::Accepted;
  using Invalid = bet_result::Invalid;
  using BelowMin = bet_result::BelowMin;
  using AboveMax = bet_result::AboveMax;
  using NotEnough = bet_result::NotEnough;
};

// "500", "1,000", "all", "half", "25%".
BetResult parse_bet(std::optional<std::string_view> word, std::int64_t balance, std::int64_t min_bet,
                    std::int64_t max_bet);

// "Boss Deaths!" is "boss_deaths": letters and digits, single "_" between words.
std::string counter_key(std::string_view name);

// The counters a reply template reads through "{count:name}".
std::vector<std::string> parse_counter_template(std::string_view reply);

}  // namespace corvalith::core
