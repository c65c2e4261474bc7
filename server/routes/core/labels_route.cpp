/*
 * Reads one optional number from the query and answers with a JSON object of label texts by source
 * key. offset_param parses the number by hand and returns either it or the refusal's wording; a
 * refusal ends the request with no call to the engine.
 */
#include "server/routes/core/labels_route.hpp"

#include <charconv>
#include <cstdint>
#include <string>

#include "base/json/json.hpp"
#include "engine/labels/overlay_labels.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

constexpr std::string_view kOffsetName = "tz_offset_min";

// The offset as a signed 32-bit number, or why it isn't one.
std::expected<std::int32_t, std::string> offset_param(std::optional<std::string_view> raw) {
  // A repeat of the offset is refused; other names are not read.
  std::optional<std::string> given;
  for (auto& [name, value] : query_pairs(raw)) {
    if (name != kOffsetName) continue;
    if (given) return std::unexpected("duplicate field `" + name + "`");
    given = std::move(value);
  }
  // No offset counts as 0; the empty text of `tz_offset_min=` is refused below.
  if (!given) return 0;
  const std::string& text = *given;
  if (text.empty()) return std::unexpected(std::string(kOffsetName) + ": cannot parse integer from empty string");
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A number such as 99999999999 has only valid digits but doesn't fit 32 bits; the sign tells
  // which limit it passed.
  if (ec == std::errc::result_out_of_range) {
    return std::unexpected(std::string(kOffsetName) +
                           (text.starts_with('-') ? ": number too small to fit in target type"
                                                  : ": number too large to fit in target type"));
  }
  // from_chars stops at the first character it can't use: for 1.5 it reads 1 and stops at the
  // point, so the end must be checked too.
  if (ec != std::errc{} || end != text.data() + text.size()) {
    return std::unexpected(std::string(kOffsetName) + ": invalid digit found in string");
  }
  return v;
}

}  // namespace

async::Task<Response> label_values_route(ServerState state, Request& request) {
  const auto offset = offset_param(request.query());
  if (!offset) co_return query_refusal_reply(offset.error());
  auto reading = engine::current_label_texts(*state.engine, *offset);
  const auto texts = co_await std::move(reading);
  json::Value out = json::Value::object();
  for (const auto& [key, text] : texts) out[key] = text;
  co_return json_reply(200, json::value_to_text(out));
}

}  // namespace corvalith::server
