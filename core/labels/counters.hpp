// Chat counters (deaths, wins, hugs) that the streamer or the bot counts up
// and down and viewers read with a command such as !deaths: the definition
// made for a new counter, its check before it is stored, and the reply the
// bot posts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/declare.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

inline constexpr std::string_view kDefaultCounterReply = "{counter}: {count}";

struct CounterDef {
  std::string name;                    // the key: 1 to 30 of a-z, 0-9 and "_"
  std::optional<std::string> command;  // "!" and letters, digits, "-" or "_"
  std::string reply = std::string(kDefaultCounterReply);  // a message template
  bool enabled = true;
  bool operator==(const CounterDef&) const = default;
};
CORVALITH_JSON_RECORD(CounterDef);

// Command "!" + name, enabled, reply "{counter}: {count}".
CounterDef default_counter_def(std::string_view name);

namespace counter_problem {
enum class Fixed : std::uint8_t {
  Name,         // "name: use 1 to 30 lowercase letters, digits or _ (like deaths)."
  Command,      // "command: start with ! and use letters, digits, - or _ (like !deaths)."
  ReplyLength,  // "reply: write 1 to 300 characters."
};
struct BadReply { TemplateError error; };  // "reply: a '{' at character 3 is never closed"
}  // namespace counter_problem

struct CounterProblem : std::variant<counter_problem::Fixed, counter_problem::BadReply> {
  using variant::variant;
};
[[nodiscard]] std::string to_text(const CounterProblem& problem);

// Nothing, or the first problem.
[[nodiscard]] std::optional<CounterProblem> validate_counter_def(const CounterDef& def);

// The reply with {count}, {counter}, {user} and {count:<name>}; empty when
// the stored reply does not parse.
std::string render_counter_reply(const CounterDef& def, std::int64_t value, std::string_view user);

}  // namespace corvalith::core
