/*
 * Defines how a counter is stored as JSON, checked and turned into a chat reply.
 * validate_counter_def reports the first problem as a value, and to_text gives it its wording.
 * Rendering parses the reply template again on each call, so it does not depend on a check having
 * run before.
 */
#include "core/labels/counters.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/overload.hpp"
#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

// Only the name is required. A stored counter without `command` has none; it does not get "!" +
// name as default_counter_def would give it.
CORVALITH_JSON_RECORD_FORM(CounterDef, "CounterDef", json::field("name", &CounterDef::name),
                           json::field("command", &CounterDef::command, json::kDefault),
                           json::field("reply", &CounterDef::reply, json::kDefault),
                           json::field("enabled", &CounterDef::enabled, json::kDefault))

namespace {

// "boss_deaths" reads "Boss Deaths".
std::string readable_name(std::string_view name) {
  std::string out;
  bool start = true;
  // Goes by code points, so to_upper gets a whole character. "2nd_try" becomes "2nd Try": the
  // digit has no upper case but still ends the word start.
  for (char32_t c : base::Utf8Chars{name}) {
    if (c == U'_') c = U' ';
    std::string one;
    base::append_utf8(one, c);
    out += start ? base::to_upper(one) : one;
    start = c == U' ';
  }
  return out;
}

// ASCII only, in either case; each byte of a letter such as ö fails.
bool word_char(char c) { return base::is_ascii_alnum(c) || c == '-' || c == '_'; }

}  // namespace

CounterDef default_counter_def(std::string_view name) {
  return {std::string(name), "!" + std::string(name), std::string(kDefaultCounterReply), true};
}

std::string to_text(const CounterProblem& problem) {
  using Fixed = counter_problem::Fixed;
  return std::visit(
      base::Overload{
          [](Fixed f) -> std::string {
            switch (f) {
              case Fixed::Name: return "name: use 1 to 30 lowercase letters, digits or _ (like deaths).";
              case Fixed::Command: return "command: start with ! and use letters, digits, - or _ (like !deaths).";
              case Fixed::ReplyLength: return "reply: write 1 to 300 characters.";
            }
            return {};
          },
          [](const counter_problem::BadReply& e) { return "reply: " + template_error_text(e.error); },
      },
      static_cast<const CounterProblem::variant&>(problem));
}

std::optional<CounterProblem> validate_counter_def(const CounterDef& def) {
  using Fixed = counter_problem::Fixed;
  // Bytes equal characters here, since a name with a non-ASCII byte fails anyway.
  bool name_ok = !def.name.empty() && def.name.size() <= 30 &&
                 std::all_of(def.name.begin(), def.name.end(),
                             [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
  if (!name_ok) return Fixed::Name;
  if (def.command) {
    const std::string& c = *def.command;
    // The size includes the "!", so 1 to 32 characters may follow it.
    bool ok = c.size() >= 2 && c.size() <= 33 && c[0] == '!' && std::all_of(c.begin() + 1, c.end(), word_char);
    if (!ok) return Fixed::Command;
  }
  // Blankness is judged on the trimmed reply, but the limit of 300 counts characters of the
  // untrimmed one.
  if (base::trim(def.reply).empty() || base::count_chars(def.reply) > 300) return Fixed::ReplyLength;
  if (auto parts = parse_template(def.reply); !parts) return counter_problem::BadReply{std::move(parts.error())};
  return std::nullopt;
}

std::string render_counter_reply(const CounterDef& def, std::int64_t value, std::string_view user) {
  auto parts = parse_template(def.reply);
  if (!parts) return {};
  std::string count = std::to_string(value);
  // {count:<name>} is filled for this counter's own name only, with the same number as {count}.
  TemplateValues values = {{"count", count},
                           {"counter", readable_name(def.name)},
                           {"user", std::string(user)},
                           {"count:" + def.name, count}};
  return render_template(*parts, values);
}

}  // namespace corvalith::core
