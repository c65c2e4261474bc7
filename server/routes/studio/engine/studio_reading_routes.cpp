/*
 * Answers two reads of the Studio: the sound levels of named sources and the lines of its log.
 * Both routes check what they can of the request before they turn to the engine, so a bad value is
 * reported even where no Studio runs. Levels come through studio_sound_levels, while the log is
 * asked of the host directly and passes through mask_log_lines on its way out.
 */
#include "server/routes/studio/engine/studio_reading_routes.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "base/log_redaction.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

enum class LevelCanvas : std::uint8_t { Main, Vertical };
CORVALITH_JSON_ENUM(LevelCanvas);
// Any other text, such as "side", already fails while the body is read, so levels_route sees only
// these two values.
CORVALITH_JSON_ENUM_FORM(LevelCanvas, "main", "vertical")

struct LevelsBody {
  std::vector<std::string> names;
  // Kept as text and not as an enum, so that levels_route can answer a wrong word with its own
  // message. Missing and null both mean slow.
  std::optional<std::string> window;
  LevelCanvas canvas = LevelCanvas::Main;
};
CORVALITH_JSON_RECORD(LevelsBody);
CORVALITH_JSON_RECORD_FORM(LevelsBody, "LevelsBody", json::field("names", &LevelsBody::names),
                           json::field("window", &LevelsBody::window, json::kDefault),
                           json::field("canvas", &LevelsBody::canvas, json::kDefault));

constexpr std::uint32_t kDefaultLogLines = 500;
// Held in 64 bits like the parsed number, so the comparison comes before any narrowing.
constexpr std::uint64_t kMostLogLines = 5000;

// "lines" as a whole number, or the query extractor's reason.
std::expected<std::uint64_t, std::string> lines_param(std::optional<std::string_view> raw) {
  std::optional<std::string> given;
  for (auto& [key, value] : query_pairs(raw)) {
    // Other keys are ignored: "?other=1" falls through to the default of 500.
    if (key != "lines") continue;
    // A second "lines" is refused even if it repeats the same value.
    if (given) return std::unexpected(std::string("duplicate field `lines`"));
    given = std::move(value);
  }
  if (!given) return kDefaultLogLines;
  std::string_view text = *given;
  // from_chars doesn't accept a leading plus, so one is dropped: "+20" reads as 20, while "++20"
  // still fails on the sign that's left.
  if (text.starts_with('+')) text.remove_prefix(1);
  // Catches both "lines=" and a lone plus. Without it from_chars would report them as invalid
  // digits.
  if (text.empty()) return std::unexpected(std::string("lines: cannot parse integer from empty string"));
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec == std::errc::result_out_of_range) {
    return std::unexpected(std::string("lines: number too large to fit in target type"));
  }
  // from_chars stops without an error at the first character it can't use, so "12x" would pass as
  // 12 without the check on end. A minus sign fails outright because the number is unsigned.
  if (ec != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(std::string("lines: invalid digit found in string"));
  }
  return n;
}

// Every text line of the log masked before it leaves the program.
void mask_log_lines(json::Value& value) {
  // An answer of another shape is passed on unchanged.
  if (!value.is_object()) return;
  auto lines = value.find("lines");
  if (lines == value.end() || !lines->is_array()) return;
  for (auto& line : *lines) {
    // Replaced in place, so the order and count of entries stay; an entry that isn't text is left
    // alone.
    if (line.is_string()) line = base::redact_log_line(line.get<std::string>());
  }
}

}  // namespace

async::Task<Response> levels_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<LevelsBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  bool fast = false;
  if (body->window) {
    // An exact match, so "FAST" is refused.
    if (*body->window != "fast" && *body->window != "slow") {
      co_return studio_error_reply(api_error(400, "invalid", "window: \"fast\" or \"slow\"."));
    }
    fast = *body->window == "fast";
  }
  const bool vertical = body->canvas == LevelCanvas::Vertical;
  // The names aren't checked in this route; too many of them or a malformed one comes back as an
  // error from this call.
  auto reading = engine::studio_sound_levels(*state.engine, std::move(body->names), fast, vertical);
  auto levels = co_await std::move(reading);
  if (!levels) co_return studio_engine_error_reply(std::move(levels.error()));
  co_return studio_value_reply(200, *levels);
}

async::Task<Response> studio_log_route(ServerState state, Request& request) {
  const auto lines = lines_param(request.query());
  if (!lines) co_return query_refusal_reply(lines.error());
  // Zero and anything above 5000 stop here, which is what lets the cast to 32 bits below keep the
  // exact number.
  if (*lines == 0 || *lines > kMostLogLines) co_return studio_error_reply(api_error(400, "invalid", "lines: 1 to 5000."));
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  auto asking = (*host)->read_log(static_cast<std::uint32_t>(*lines));
  auto read = engine::from_host(co_await std::move(asking));
  if (!read) co_return studio_engine_error_reply(std::move(read.error()));
  // Has to stay between the read and the reply, since the host hands the lines over unmasked.
  mask_log_lines(*read);
  co_return studio_value_reply(200, *read);
}

}  // namespace corvalith::server
