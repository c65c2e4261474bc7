/*
 * Turns the words typed after a built-in command into typed requests, and formats the dice and
 * quote answers. Input is trimmed or lower-cased where case and spacing should not matter, then
 * handed to strict number readers that give nothing on malformed text, which most parsers here
 * report as their own invalid result. An absent argument is kept apart from an unreadable one,
 * since the first often selects a default. No function keeps state between calls, so they can be
 * called in any order.
 */
#include "core/bot/commands/chat_games.hpp"

#include <algorithm>
#include <array>
#include <ctime>

#include <fmt/format.h>

#include "base/text/decimal.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

namespace {

// Entries must be lower case and include the "!", because the lookup lower-cases only the typed
// word. The size has to match the list: a larger one would add blank entries that map an empty
// word to the first enumerator, EightBall.
constexpr std::array<std::pair<std::string_view, BuiltinCommand>, 21> kWords = {{
    {"!8ball", BuiltinCommand::EightBall},     {"!eightball", BuiltinCommand::EightBall},
    {"!roulette", BuiltinCommand::Roulette},   {"!gamble", BuiltinCommand::Roulette},
    {"!duel", BuiltinCommand::Duel},           {"!accept", BuiltinCommand::Accept},
    {"!deny", BuiltinCommand::Deny},           {"!decline", BuiltinCommand::Deny},
    {"!dice", BuiltinCommand::Dice},           {"!roll", BuiltinCommand::Dice},
    {"!followage", BuiltinCommand::FollowAge}, {"!followed", BuiltinCommand::FollowAge},
    {"!watchtime", BuiltinCommand::WatchTime}, {"!uptime", BuiltinCommand::Uptime},
    {"!game", BuiltinCommand::Game},           {"!category", BuiltinCommand::Game},
    {"!title", BuiltinCommand::Title},         {"!so", BuiltinCommand::Shoutout},
    {"!shoutout", BuiltinCommand::Shoutout},   {"!quote", BuiltinCommand::Quote},
    {"!quotes", BuiltinCommand::Quote},
}};

constexpr std::string_view kDiceUsage = "Roll like !roll 2d6 (1 to 10 dice, 2 to 1000 sides).";

// Accepts digits with at most one leading "+", so a minus sign or an inner space gives nothing.
std::optional<std::uint32_t> read_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, which keeps `v` far from wrapping its 64 bits however long the
    // input is.
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// A trimmed signed number of magnitude at most 1,000,000,000; `fallback`
// without a word.
std::optional<std::int64_t> amount_word(std::optional<std::string_view> word, std::int64_t fallback) {
  // Only a missing word takes the fallback; a word that is present but unreadable is an error.
  if (!word) return fallback;
  const auto v = base::parse_signed_decimal(base::trim(*word));
  // Holding both ends to the step limit also means a caller can negate the result without
  // overflow.
  if (!v || *v > kMaxCounterStep || *v < -kMaxCounterStep) return std::nullopt;
  return v;
}

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

std::string lower_trimmed(std::string_view s) { return base::to_lower(base::trim(s)); }

// The text cut at its first white space: (first word, rest trimmed).
std::pair<std::string_view, std::string_view> first_word(std::string_view s) {
  for (auto it = base::Utf8Chars(s).begin(), end = base::Utf8Chars(s).end(); it != end; ++it) {
    // A malformed sequence is not treated as white space, so it stays inside its word.
    if (it.valid() && base::is_white_space(*it)) {
      return {s.substr(0, it.offset()), base::trim(s.substr(it.offset()))};
    }
  }
  return {s, {}};
}

// Accepts "7", "#7" or "##7"; zero and negative numbers give nothing.
std::optional<std::int64_t> positive_number(std::string_view s) {
  while (s.starts_with('#')) s.remove_prefix(1);
  const auto v = base::parse_signed_decimal(s);
  if (!v || *v < 1) return std::nullopt;
  return v;
}

}  // namespace

std::optional<BuiltinCommand> builtin_command_kind(std::string_view word) {
  const std::string w = base::to_lower(word);
  for (const auto& [name, kind] : kWords) {
    if (name == w) return kind;
  }
  return std::nullopt;
}

std::string_view to_text(BadDice) noexcept { return kDiceUsage; }

std::expected<DiceRoll, BadDice> parse_dice_args(std::optional<std::string_view> args) {
  if (!args || base::trim(*args).empty()) return DiceRoll{};
  const std::string t = lower_trimmed(*args);
  // The count starts at 1 so that a bare "20" means one twenty-sided die.
  std::optional<std::uint32_t> count = 1, sides;
  if (const std::size_t d = t.find('d'); d != std::string::npos) {
    // In "d20" nothing stands before the "d", which means one die; read_u32 would refuse the empty
    // text. Only the first "d" splits, so "2d6d" fails on its sides, "6d".
    count = d == 0 ? std::optional<std::uint32_t>(1) : read_u32(std::string_view(t).substr(0, d));
    sides = read_u32(std::string_view(t).substr(d + 1));
  } else {
    sides = read_u32(t);
  }
  if (!count || !sides || *count < 1 || *count > 10 || *sides < 2 || *sides > 1000) {
    return std::unexpected(BadDice{});
  }
  return DiceRoll{*count, *sides};
}

std::string format_dice_roll(std::uint32_t count, std::uint32_t sides, std::span<const std::uint64_t> random) {
  // Reads no further than the numbers supplied, even when `count` asks for more.
  const std::size_t n = std::min<std::size_t>(count, random.size());
  // Leaves before the modulo below, which would divide by zero.
  if (sides == 0) return fmt::format("rolled a d{}", sides);
  std::vector<std::uint64_t> faces;
  // The remainder runs from 0 to sides - 1, so adding 1 gives a face: 10 on a six-sided die is 10
  // % 6 + 1 = 5.
  for (std::size_t i = 0; i < n; ++i) faces.push_back(random[i] % sides + 1);
  // The single-die form has no sum. One die without a random number is shown as 0.
  if (faces.size() == 1 || count == 1) {
    return fmt::format("rolled a d{}: {}", sides, faces.empty() ? 0 : faces[0]);
  }
  std::uint64_t sum = 0;
  std::string parts;
  for (std::uint64_t f : faces) {
    if (!parts.empty()) parts += " + ";
    parts += std::to_string(f);
    sum += f;
  }
  return fmt::format("rolled {}d{}: {} = {}", count, sides, parts, sum);
}

QuoteRequest parse_quote_args(std::optional<std::string_view> args) {
  if (!args || base::trim(*args).empty()) return QuoteRequest::Random{};
  // Both parts are views into the caller's text. Only the command word is lower-cased, so an added
  // quote keeps its capitals.
  const auto [head, rest] = first_word(base::trim(*args));
  const std::string word = base::to_lower(head);
  if (word == "add" || word == "new") {
    std::string text;
    // Copies the quote character by character without control characters; malformed bytes are kept
    // as they are.
    for (auto it = base::Utf8Chars(rest).begin(), end = base::Utf8Chars(rest).end(); it != end; ++it) {
      if (!(it.valid() && base::is_control(*it))) text.append(rest.substr(it.offset(), it.size()));
    }
    // Trims, strips the outer quotation marks, then trims again for spaces that stood inside them.
    // format_quote adds its own marks, so stored ones would show twice.
    std::string_view t = base::trim(text);
    while (t.starts_with('"')) t.remove_prefix(1);
    while (t.ends_with('"')) t.remove_suffix(1);
    t = base::trim(t);
    // The limit counts characters, not bytes, and applies to the text after the stripping above.
    if (t.empty() || base::count_chars(t) > kMaxQuoteChars) return QuoteRequest::Invalid{};
    return QuoteRequest::Add{std::string(t)};
  }
  if (word == "rm" || word == "del" || word == "remove" || word == "delete") {
    if (auto n = positive_number(rest)) return QuoteRequest::Remove{*n};
    // Removal needs a usable number and is refused without one, whereas an unknown word further
    // down just asks for a random quote.
    return QuoteRequest::Invalid{};
  }
  if (word == "random") return QuoteRequest::Random{};
  if (auto n = positive_number(head)) return QuoteRequest::Show{*n};
  return QuoteRequest::Random{};
}

std::string format_quote(std::int64_t number, std::string_view text, std::string_view added_by, std::int64_t added_ms) {
  // Days counted downwards, so dates before 1970 come out right.
  std::int64_t days = added_ms / 86'400'000;
  // Division rounds towards zero, so -1 ms gives day 0 and is moved to day -1, which is
  // 1969-12-31.
  if (added_ms % 86'400'000 < 0) --days;
  // Civil date from a day number (Howard Hinnant's algorithm).
  days += 719'468;
  // An era is 400 years, or 146,097 days. Days now count from 1 March of year 0, which puts the
  // leap day at the end of a year. For 2024-05-01, day 19,844 becomes 739,312: era 5, with 8,827
  // days left for `doe`.
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const std::int64_t doe = days - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  // Continuing the example, `yoe` is 24 and `doy` is 8,827 - 8,766 = 61 days after 1 March.
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0: (5 * 61 + 2) / 153 is 2, so May, and the next line gives day 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  const std::string_view by = base::trim(added_by);
  // A blank name drops its comma as well, leaving only the date in the brackets.
  return fmt::format("Quote #{}: \"{}\" ({}{}{:04}-{:02}-{:02})", number, text, by, by.empty() ? "" : ", ", y, m, d);
}

CounterOp parse_counter_op(std::span<const std::string_view> args) {
  if (args.empty()) return CounterOp::Show{};
  const std::string w = base::to_lower(args[0]);
  const std::optional<std::string_view> second =
      args.size() > 1 ? std::optional<std::string_view>(args[1]) : std::nullopt;
  if (w == "+" || w == "up" || w == "add" || w == "inc") {
    auto v = amount_word(second, 1);
    // The word sets the direction and a sign on the number is ignored: "add -5" still adds 5.
    // Without a number the step is 1.
    return v ? CounterOp(CounterOp::Adjust{magnitude(*v)}) : CounterOp(CounterOp::Invalid{});
  }
  if (w == "-" || w == "sub" || w == "dec" || w == "down" || w == "remove") {
    auto v = amount_word(second, 1);
    return v ? CounterOp(CounterOp::Adjust{-magnitude(*v)}) : CounterOp(CounterOp::Invalid{});
  }
  if (w == "=" || w == "set") {
    // Setting has no default value, so the fallback of 0 passed below is not reached.
    if (!second) return CounterOp::Invalid{};
    auto v = amount_word(second, 0);
    return v ? CounterOp(CounterOp::Set{*v}) : CounterOp(CounterOp::Invalid{});
  }
  if (w == "reset" || w == "clear") return CounterOp::Reset{};
  if (w.size() > 1 && w[0] == '=') {
    auto v = amount_word(std::string_view(w).substr(1), 0);
    return v ? CounterOp(CounterOp::Set{*v}) : CounterOp(CounterOp::Invalid{});
  }
  // A sign joined to its number, as in "-5", carries the direction itself, so a second word is not
  // read.
  if (w.size() > 1 && (w[0] == '+' || w[0] == '-')) {
    auto v = base::parse_signed_decimal(w);
    if (v && magnitude(*v) <= kMaxCounterStep) return CounterOp::Adjust{*v};
    return CounterOp::Invalid{};
  }
  // An unknown word shows the counter; Invalid is kept for a known operation with a bad or missing
  // number.
  return CounterOp::Show{};
}

BetResult parse_bet(std::optional<std::string_view> word, std::int64_t balance, std::int64_t min_bet,
                    std::int64_t max_bet) {
  if (!word) return BetResult::Invalid{};
  const std::string w = lower_trimmed(*word);
  std::int64_t amount = 0;
  if (w == "all" || w == "allin" || w == "all-in") {
    // Capped at the maximum, so "all" from a large balance is not refused as too high; "half" and
    // percentages have no such cap.
    amount = std::min(max_bet, balance);
  } else if (w == "half") {
    amount = balance / 2;
  } else if (w.ends_with('%')) {
    std::string_view n = w;
    while (n.ends_with('%')) n.remove_suffix(1);
    const auto pct = base::parse_signed_decimal(n);
    if (!pct || *pct < 1 || *pct > 100) return BetResult::Invalid{};
    std::int64_t product = 0;
    // A product too large for 64 bits is held at the nearest limit before the division. Otherwise
    // 25% of 130 is 3,250 / 100, rounded down to 32.
    if (__builtin_mul_overflow(balance, *pct, &product)) product = balance < 0 ? INT64_MIN : INT64_MAX;
    amount = product / 100;
  } else {
    std::string digits;
    for (char c : w) {
      // Commas are dropped wherever they stand, so "1,000" reads as 1000.
      if (c != ',') digits.push_back(c);
    }
    const auto v = base::parse_signed_decimal(digits);
    if (!v) return BetResult::Invalid{};
    amount = *v;
  }
  // The first failing check decides the answer: with a minimum of 10 and a balance of 5, "all"
  // gives BelowMin and not NotEnough.
  if (amount < min_bet) return BetResult::BelowMin{min_bet};
  if (amount > max_bet) return BetResult::AboveMax{max_bet};
  if (amount > balance) return BetResult::NotEnough{balance};
  return BetResult::Accepted{amount};
}

// Characters outside ASCII letters, digits and the three separators vanish without leaving a gap,
// so a name made only of them gives an empty key.
std::string counter_key(std::string_view name) {
  std::string key;
  for (char c : base::trim(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key.push_back(c);
    } else if (c >= 'A' && c <= 'Z') {
      key.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c == ' ' || c == '-' || c == '_') && !key.empty() && key.back() != '_') {
      key.push_back('_');
    }
  }
  while (key.ends_with('_')) key.pop_back();
  // The key is pure ASCII by now, so cutting at 30 bytes cannot split a character.
  if (key.size() > 30) key.resize(30);
  return key;
}

std::vector<std::string> parse_counter_template(std::string_view reply) {
  std::vector<std::string> out;
  auto parts = parse_template(reply);
  // A reply that does not parse as a template reads no counters.
  if (!parts) return out;
  for (std::string_view name : template_placeholder_names(*parts)) {
    // Drops the six characters of "count:", so "{count:deaths}" gives "deaths". The name is
    // returned as written, not passed through counter_key.
    if (name.size() >= 6 && name.starts_with("count:")) out.emplace_back(name.substr(6));
  }
  return out;
}

}  // namespace corvalith::core
