/*
 * Turns chat lines into bot commands and renders the replies. parse_bang_command splits a line,
 * and the custom, points and vote commands each start from its result. run_chat_command finds the
 * command, applies its limits, notes the use in the caller's CommandCooldowns and renders the
 * response. That object must be kept between calls, or no wait would ever hold. Times are in
 * milliseconds, cooldowns in seconds.
 */
#include "core/bot/commands/chat_commands.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/decimal.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/model/platform.hpp"
#include "core/chat/chat_send.hpp"

namespace corvalith::core {

namespace {

// The typed word still has its "!", so an alias matches only if it is stored with one too.
bool names_command(const Command& c, std::string_view word) {
  if (base::eq_ignore_ascii_case(c.name, word)) return true;
  return std::any_of(c.aliases.begin(), c.aliases.end(),
                     [&](const std::string& a) { return base::eq_ignore_ascii_case(a, word); });
}

// Rounds down, so 1,999 ms is 1 second. A clock that went back counts as 0, which keeps a wait
// from growing beyond the full cooldown.
std::int64_t elapsed_seconds(std::int64_t now, std::int64_t then) { return std::max<std::int64_t>(0, now - then) / 1000; }

const Command* find_by_id(std::span<const Command> commands, std::string_view id) {
  for (const auto& c : commands) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Keeps both cooldown maps from growing without end. Entries whose command is gone or whose wait
// is over hold nobody back and can go. The command map is swept only from max(256, 2 * commands)
// entries, so 200 commands wait for 400; this spares most calls the search.
void tidy(CommandCooldowns& cd, std::span<const Command> commands, std::int64_t now) {
  if (cd.per_command.size() >= std::max<std::size_t>(256, 2 * commands.size())) {
    std::erase_if(cd.per_command, [&](const auto& e) {
      const Command* c = find_by_id(commands, e.first);
      return !c || elapsed_seconds(now, e.second) >= c->cooldown_s;
    });
  }
  if (cd.per_person.size() <= kMaxPersonCooldowns) return;
  std::erase_if(cd.per_person, [&](const auto& e) {
    const Command* c = find_by_id(commands, e.first.first);
    return !c || elapsed_seconds(now, e.second) >= c->user_cooldown_s;
  });
  // Too many waits are still running, so the older half goes: every entry up to the median time,
  // ties included. Those people may use the command again early, which is the price of the limit.
  if (cd.per_person.size() > kMaxPersonCooldowns) {
    std::vector<std::int64_t> times;
    times.reserve(cd.per_person.size());
    for (const auto& e : cd.per_person) times.push_back(e.second);
    const auto mid = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), mid, times.end());
    const std::int64_t median = *mid;
    std::erase_if(cd.per_person, [&](const auto& e) { return e.second <= median; });
  }
  while (cd.per_person.size() > kMaxPersonCooldowns) cd.per_person.erase(cd.per_person.begin());
}

// A template that doesn't parse gives an empty text, not an error.
std::string render_or_empty(std::string_view tpl, const TemplateValues& values) {
  auto parts = parse_template(tpl);
  if (!parts) return {};
  return render_template(*parts, values);
}

}  // namespace

// The "!" must touch its word: "!" and "! hello" both have a first token of size 1 and are no
// command. Arguments beyond kMaxCommandArgs are dropped.
std::optional<BangCommand> parse_bang_command(std::string_view text) {
  const std::string_view rest = base::trim_start(text);
  if (rest.empty() || rest[0] != '!') return std::nullopt;
  const std::vector<std::string_view> tokens = base::split_white_space(rest);
  if (tokens.empty() || tokens[0].size() == 1) return std::nullopt;
  BangCommand out{tokens[0], {}};
  for (std::size_t i = 1; i < tokens.size() && out.args.size() < kMaxCommandArgs; ++i) out.args.push_back(tokens[i]);
  return out;
}

std::string command_outcome_text(const CommandOutcome& o) {
  // Indexed by the variant's position, so the names must stay in the order of its alternatives.
  // Cooldown carries a number and is handled before the lookup.
  constexpr std::string_view kNames[] = {"NotACommand", "Unknown", "Disabled", "WrongPlatform", "NotAllowed"};
  if (const auto* c = std::get_if<CommandOutcome::Cooldown>(&o)) {
    return fmt::format("Cooldown {{ seconds_left: {} }}", c->seconds_left);
  }
  return std::string(kNames[o.index()]);
}

// Returns the reply or the reason there is none. Each refusal comes before the cooldowns are
// written, so a refused try starts no wait and does not lengthen a running one.
std::expected<std::string, CommandOutcome> run_chat_command(std::span<const Command> commands,
                                                            CommandCooldowns& cooldowns, Platform platform,
                                                            const Actor& author, std::string_view text,
                                                            const TemplateValues& vars, std::int64_t now_ms) {
  const auto bang = parse_bang_command(text);
  if (!bang) return std::unexpected(CommandOutcome::NotACommand{});
  // The first match in the list decides, even if it is disabled and a later command shares its
  // name or alias.
  const auto found = std::find_if(commands.begin(), commands.end(),
                                  [&](const Command& c) { return names_command(c, bang->word); });
  if (found == commands.end()) return std::unexpected(CommandOutcome::Unknown{});
  const Command& cmd = *found;
  if (!cmd.enabled) return std::unexpected(CommandOutcome::Disabled{});
  if (!cmd.platforms.empty() && std::find(cmd.platforms.begin(), cmd.platforms.end(), platform) == cmd.platforms.end()) {
    return std::unexpected(CommandOutcome::WrongPlatform{});
  }
  if (!meets_role_level(author.roles, cmd.roles)) return std::unexpected(CommandOutcome::NotAllowed{});

  // Without an id the display name stands in, so people with the same name then share one wait.
  const std::string user_key = author.id ? *author.id : author.display_name;
  const bool privileged = has_role(author, role::BROADCASTER | role::MODERATOR);
  if (!privileged) {
    if (auto it = cooldowns.per_command.find(cmd.id); it != cooldowns.per_command.end()) {
      // With a cooldown of 30 s and a last use 12,500 ms ago, 12 s have passed and 18 are left.
      // The shared wait is tested first and is the one reported, even if the personal one is
      // longer.
      const std::int64_t left = static_cast<std::int64_t>(cmd.cooldown_s) - elapsed_seconds(now_ms, it->second);
      if (left > 0) return std::unexpected(CommandOutcome::Cooldown{static_cast<std::uint64_t>(left)});
    }
    if (auto it = cooldowns.per_person.find({cmd.id, user_key}); it != cooldowns.per_person.end()) {
      const std::int64_t left = static_cast<std::int64_t>(cmd.user_cooldown_s) - elapsed_seconds(now_ms, it->second);
      if (left > 0) return std::unexpected(CommandOutcome::Cooldown{static_cast<std::uint64_t>(left)});
    }
  }
  // Sweeps before the new times are written, so this use can't be dropped by its own sweep.
  tidy(cooldowns, commands, now_ms);
  // Moderators skip the wait but still start it for everybody else.
  cooldowns.per_command[cmd.id] = now_ms;
  cooldowns.per_person[{cmd.id, user_key}] = now_ms;

  // Works on a copy, so the caller's values stay as they were; the ones set below replace any of
  // the same name.
  TemplateValues values = vars;
  values["user"] = author.display_name;
  values["name"] = author.display_name;
  std::string args;
  for (std::string_view a : bang->args) {
    if (!args.empty()) args.push_back(' ');
    args.append(a);
  }
  values["args"] = std::move(args);
  values["platform"] = std::string(platform_label(platform));
  // Only the first nine arguments get a name of their own, arg1 to arg9; "args" holds all that
  // were kept.
  for (std::size_t i = 0; i < bang->args.size() && i < 9; ++i) values[fmt::format("arg{}", i + 1)] = std::string(bang->args[i]);
  // Without an argument the author is the target; "@Ann" as the first argument gives "Ann".
  if (bang->args.empty()) {
    values["target"] = author.display_name;
  } else {
    std::string_view t = bang->args[0];
    while (t.starts_with('@')) t.remove_prefix(1);
    values["target"] = std::string(t);
  }
  // Runs on the rendered text, so names and arguments typed in chat go through it as well.
  return sanitize_chat_text(render_or_empty(cmd.response, values));
}

namespace {

}  // namespace

// None means the line is no points command; a known command with bad arguments gives Usage, so the
// person gets a hint. The author is not passed in, so who may change points is for the caller to
// decide.
std::optional<PointsCommand> parse_points_command(const LoyaltyConfig& config, std::string_view text) {
  const auto bang = parse_bang_command(text);
  if (!bang) return std::nullopt;
  const std::string word = base::to_lower(bang->word);
  if (word == "!points" || word == points_command_alias(config)) return PointsCommand::Balance{};
  const bool add = word == "!addpoints";
  if (!add && word != "!removepoints") return std::nullopt;
  PointsCommand usage = PointsCommand::Usage{add ? "Use !addpoints @name 100" : "Use !removepoints @name 100"};
  if (bang->args.size() < 2) return usage;
  std::string_view target = bang->args[0];
  while (target.starts_with('@')) target.remove_prefix(1);
  // Commas and underscores are skipped, so "1,000" and "1_000" both read as 1000.
  std::string digits;
  for (char c : bang->args[1]) {
    if (c != ',' && c != '_') digits.push_back(c);
  }
  const auto amount = base::parse_signed_decimal(digits);
  // The command word gives the direction, so the amount must be positive. A target of only "@" is
  // empty by now and gets the hint too.
  if (target.empty() || !amount || *amount < 1 || *amount > kMaxPointsChange) return usage;
  if (add) return PointsCommand::Add{base::to_lower(target), *amount};
  return PointsCommand::Remove{base::to_lower(target), *amount};
}

// Reads "!vote 2" and "!vote #2" alike. Numbers such as 0 or 99 are returned as they are;
// cast_poll_vote knows how many answers there are and refuses them.
std::optional<std::uint32_t> parse_vote_command(std::string_view text) {
  const auto bang = parse_bang_command(text);
  if (!bang || !base::eq_ignore_ascii_case(bang->word, "!vote") || bang->args.empty()) return std::nullopt;
  std::string_view n = bang->args[0];
  while (n.starts_with('#')) n.remove_prefix(1);
  // Two digits are plenty for five answers and keep std::stoul within range.
  if (n.size() > 2 || !base::is_ascii_digits(n)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(std::stoul(std::string(n)));
}

void add_uptime_vars(TemplateValues& vars, bool live, std::int64_t started_ms, std::int64_t now_ms) {
  if (!live) {
    vars["uptime_text"] = "We're not live right now.";
    return;
  }
  // 5,430,000 ms is 90 whole minutes, shown as "1h 30m". A start time in the future gives "0h 0m".
  const std::int64_t minutes = std::max<std::int64_t>(0, now_ms - started_ms) / 60'000;
  std::string uptime = fmt::format("{}h {}m", minutes / 60, minutes % 60);
  vars["uptime_text"] = fmt::format("We've been live for {}.", uptime);
  vars["uptime"] = std::move(uptime);
}

std::string render_timer_message(const Timer& timer, const TemplateValues& vars, Platform platform) {
  TemplateValues values = vars;
  values["platform"] = std::string(platform_label(platform));
  return sanitize_chat_text(render_or_empty(timer.message, values));
}

// A missing argument gives the fallback unchecked, while one that is no number or lies beyond a
// billion either way gives none, so the caller can tell "left out" from "wrong".
std::optional<std::int64_t> whole_number_argument(std::optional<std::string_view> argument, std::int64_t fallback) {
  if (!argument) return fallback;
  const auto value = base::parse_signed_decimal(base::trim(*argument));
  if (!value || *value > 1'000'000'000 || *value < -1'000'000'000) return std::nullopt;
  return value;
}

}  // namespace corvalith::core
