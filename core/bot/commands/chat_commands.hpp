// A chat line turned into a custom command's reply, through the command's
// role gate and its cooldowns; and the small readers run on the same kind
// of line: the "!" command grammar, the poll vote, the uptime values and a
// timer's message.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/model/actor.hpp"
#include "core/bot/commands/chat_bot_records.hpp"
#include "core/audience/loyalty.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

inline constexpr std::size_t kMaxCommandArgs = 20;

// Views into the chat line.
struct BangCommand {
  std::string_view word;  // "!" included
  std::vector<std::string_view> args;
};

std::optional<BangCommand> parse_bang_command(std::string_view text);

// Why a chat line gave no reply.
namespace command_outcome {
struct NotACommand {
  bool operator==(const NotACommand&) const = default;
};
struct Unknown {
  bool operator==(const Unknown&) const = default;
};
struct Disabled {
  bool operator==(const Disabled&) const = default;
};
struct WrongPlatform {
  bool operator==(const WrongPlatform&) const = default;
};
struct NotAllowed {
  bool operator==(const NotAllowed&) const = default;
};
struct Cooldown {
  std::uint64_t seconds_left = 0;
  bool operator==(const Cooldown&) const = default;
};
}  // namespace command_outcome

struct CommandOutcome
    : std::variant<command_outcome::NotACommand, command_outcome::Unknown, command_outcome::Disabled,
                   command_outcome::WrongPlatform, command_outcome::NotAllowed, command_outcome::Cooldown> {
  using variant::variant;
  using NotACommand = command_outcome::NotACommand;
  using Unknown = command_outcome::Unknown;
  using Disabled = command_outcome::Disabled;
  using WrongPlatform = command_outcome::WrongPlatform;
  using NotAllowed = command_outcome::NotAllowed;
  using Cooldown = command_outcome::Cooldown;
};

// For the log line: "NotAllowed", "Cooldown { seconds_left: 4 }".
std::string command_outcome_text(const CommandOutcome& o);

// The last uses, kept by the engine for the life of the process; the caller
// holds its lock over a whole run_chat_command.
struct CommandCooldowns {
  std::map<std::string, std::int64_t, std::less<>> per_command;                   // command id
  std::map<std::pair<std::string, std::string>, std::int64_t> per_person;        // (command id, user key)
};

inline constexpr std::size_t kMaxPersonCooldowns = 19'999;

// The reply to send (possibly empty), or why there is none. `now_ms` is the
// wall clock in Unix milliseconds.
[[nodiscard]] std::expected<std::string, CommandOutcome> run_chat_command(std::span<const Command> commands,
                                                            CommandCooldowns& cooldowns, Platform platform,
                                                            const Actor& author, std::string_view text,
                                                            const TemplateValues& vars, std::int64_t now_ms);

// The points commands: the balance ("!points", or "!" and the points' own
// name), and moderators' "!addpoints @name 100" and "!removepoints @name 100".
namespace points_command {
struct Balance {
  bool operator==(const Balance&) const = default;
};
struct Add {
  std::string target;  // lower-case login without "@"
  std::int64_t amount = 0;
  bool operator==(const Add&) const = default;
};
struct Remove {
  std::string target;
  std::int64_t amount = 0;
  bool operator==(const Remove&) const = default;
};
struct Usage {
  std::string text;  // the answer that explains the command
  bool operator==(const Usage&) const = default;
};
}  // namespace points_command

struct PointsCommand
    : std::variant<points_command::Balance, points_command::Add, points_command::Remove, points_command::Usage> {
  using variant::variant;
  using Balance = points_command::Balance;
  using Add = points_command::Add;
  using Remove = points_command::Remove;
  using Usage = points_command::Usage;
};

inline constexpr std::int64_t kMaxPointsChange = 1'000'000'000;

std::optional<PointsCommand> parse_points_command(const LoyaltyConfig& config, std::string_view text);

// "!vote 2" or "!vote #12": the choice number, 0 to 99.
std::optional<std::uint32_t> parse_vote_command(std::string_view text);

// Sets "uptime" ("2h 5m") and "uptime_text" while live; only "uptime_text"
// when not.
void add_uptime_vars(TemplateValues& vars, bool live, std::int64_t started_ms, std::int64_t now_ms);

std::string render_timer_message(const Timer& timer, const TemplateValues& vars, Platform platform);

// The amount a chat command was given: the default without one; nothing
// (invalid) unless it is a whole number of at most 1,000,000,000 either way.
std::optional<std::int64_t> whole_number_argument(std::optional<std::string_view> argument, std::int64_t fallback);

}  // namespace corvalith::core
