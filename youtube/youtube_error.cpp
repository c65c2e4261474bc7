/*
 * Sorts failed YouTube calls into one error type and turns that type into text for the user or
 * into the connector's own error. Transport failures and HTTP answers come in through separate
 * functions, and youtube_error_with_context can put the failed action in front before the error is
 * passed on. A used-up quota carries no time of its own: the wait is worked out on conversion,
 * from the clock, the Pacific offset computed here by calendar arithmetic, and a random extra. The
 * functions keep no state between calls.
 */
#include "youtube/youtube_error.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <utility>

#include "base/json/json.hpp"
#include "base/overload.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "connector/calendar.hpp"

namespace corvalith::youtube {

namespace {

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kHour = 3'600'000;

// The weekday of a day count (0 = Sunday); 1970-01-01 was a Thursday.
int weekday(std::int64_t days) {
  // The remainder takes the sign of the dividend, so days before 1970 can give a negative one: day
  // -5 gives -1, which becomes 6, a Saturday.
  const std::int64_t w = (days + 4) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// UTC midnight of the nth Sunday, found by stepping from the 1st to the first Sunday and adding
// whole weeks. March 2026 starts on a Sunday, so nth = 2 gives 8 March.
std::int64_t nth_sunday_ms(std::int64_t year, unsigned month, int nth) {
  std::int64_t day = connector::days_from_civil(year, month, 1);
  while (weekday(day) != 0) ++day;
  return (day + 7 * (nth - 1)) * kDay;
}

std::int64_t year_of(std::int64_t ms) {
  // Near enough for the offset test: the civil year of the UTC day.
  std::int64_t days = ms / kDay - (ms % kDay < 0 ? 1 : 0);
  // Dividing by 365 ignores leap days, so the guess can be off in either direction; the two loops
  // settle it on the year that contains the day.
  std::int64_t y = 1970 + days / 365;
  while (connector::days_from_civil(y, 1, 1) > days) --y;
  while (connector::days_from_civil(y + 1, 1, 1) <= days) ++y;
  return y;
}

// -7 h in daylight time (second Sunday of March 10:00 UTC to first Sunday of November 09:00 UTC), else -8 h.
std::int64_t pacific_offset(std::int64_t ms) {
  // The UTC year is enough: around New Year, where it can differ from the Pacific one, both give
  // standard time.
  const std::int64_t y = year_of(ms);
  const std::int64_t start = nth_sunday_ms(y, 3, 2) + 10 * kHour;
  const std::int64_t end = nth_sunday_ms(y, 11, 1) + 9 * kHour;
  return ms >= start && ms < end ? -7 * kHour : -8 * kHour;
}

// Rounds down where plain division rounds towards zero, so -1 ms belongs to day -1 and not to day
// 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

// The visit has no catch-all case, so a new alternative won't compile until it gets a text here
// and a conversion in connector_error_from_youtube.
std::string to_text(const YoutubeError& e) {
  return std::visit(
      base::Overload{
          [](const YoutubeError::Unreachable& v) { return "couldn't reach YouTube: " + v.text; },
          [](const YoutubeError::SignInNeeded&) { return std::string("YouTube needs you to sign in again"); },
          [](const YoutubeError::Message& v) { return v.text; },
          [](const YoutubeError::QuotaUsedUp&) {
            return std::string("YouTube's daily chat limit is used up; it resets after midnight Pacific time");
          },
          [](const YoutubeError::SlowDown&) { return std::string("YouTube asked Corvalith to slow down for a moment"); },
          [](const YoutubeError::Refused& v) { return "YouTube refused: " + v.text; },
          [](const YoutubeError::Unexpected& v) { return "YouTube sent something unexpected: " + v.text; },
      },
      static_cast<const YoutubeError::variant&>(e));
}

// Copies the text character by character and, where a listed name starts, skips its value up to a
// quote, ampersand, space, newline, closing bracket or '>'. The stopping character is kept:
// "?key=abc&x=1" becomes "?key=...&x=1". Names match in this exact case, also as the end of a
// longer name.
std::string redact_secrets(std::string_view text) {
  static constexpr std::string_view kNames[] = {"upload_id=", "access_token=", "token=", "key="};
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    bool matched = false;
    for (const auto name : kNames) {
      if (text.substr(i).starts_with(name)) {
        out += name;
        i += name.size();
        while (i < text.size() && std::string_view("\"&\n '\x29>").find(text[i]) == std::string_view::npos) ++i;
        out += "...";
        matched = true;
        break;
      }
    }
    if (!matched) out.push_back(text[i++]);
  }
  return out;
}

YoutubeError youtube_error_from_transport(const connector::http::TransportError& e) {
  return YoutubeError::Unreachable{redact_secrets(e.text)};
}

// The order of the tests decides the kind: 401 wins over any reason in the body, and a quota
// reason wins over the status, so a 429 with quotaExceeded waits for the daily reset and not just
// for seconds.
YoutubeError youtube_error_from_response(const connector::http::Response& answer) {
  std::optional<std::uint64_t> retry_after;
  if (auto h = answer.header("retry-after")) {
    // A header with control or non-ASCII bytes counts as absent, which leads to the default wait
    // below.
    const bool visible = std::all_of(h->begin(), h->end(), [](char ch) {
      const auto c = static_cast<unsigned char>(ch);
      return (c >= 32 && c <= 126) || c == '\t';
    });
    if (visible) retry_after = connector::parse_unsigned_digits(*h);
  }
  auto parsed = json::parse_value(answer.body);
  const json::Value body = parsed ? std::move(*parsed) : json::Value();
  const auto reason = connector::text_at(body, "/error/errors/0/reason");
  // The fallback keeps the refusal readable when the body has no message: a bare 503 reads "status
  // 503".
  std::string message = connector::filled_text_at(body, "/error/message").value_or("status " + std::to_string(answer.status));
  if (answer.status == 401) return YoutubeError::SignInNeeded{};
  if (reason == "quotaExceeded" || reason == "dailyLimitExceeded" || reason == "uploadLimitExceeded") {
    return YoutubeError::QuotaUsedUp{};
  }
  // A 403 counts as slowing down only with one of these two reasons; with others it ends as
  // Refused.
  if (answer.status == 429 || (answer.status == 403 && (reason == "rateLimitExceeded" || reason == "userRateLimitExceeded"))) {
    // Keeps the wait between 1 and 60 seconds: no usable header gives 5, 0 gives 1, 3600 gives 60.
    const std::uint64_t wait = std::clamp<std::uint64_t>(retry_after.value_or(5), 1, 60);
    return YoutubeError::SlowDown{std::chrono::seconds(wait)};
  }
  return YoutubeError::Refused{std::move(message)};
}

// Finds the coming midnight with the present offset, then measures the remainder with the offset
// in force at that midnight. For now = 0 both are -8 h, the remainder is 16 h and the wait 8 h.
// From 08:00 UTC on 8 March 2026 the later offset is -7 h, giving 23 h for the short day.
std::chrono::milliseconds until_pacific_midnight(std::int64_t now, std::uint64_t extra_s) {
  const std::int64_t offset_now = pacific_offset(now);
  const std::int64_t candidate = (floor_div(now + offset_now, kDay) + 1) * kDay - offset_now;
  const std::int64_t offset_next = pacific_offset(candidate);
  std::int64_t rem = (now + offset_next) % kDay;
  if (rem < 0) rem += kDay;
  // Between 1 ms and a full day: exactly at midnight the remainder is 0, so the wait runs to the
  // following one and is not zero.
  const std::int64_t wait = kDay - rem;
  return std::chrono::milliseconds(static_cast<std::int64_t>(extra_s) * 1000 + wait);
}

std::uint64_t quota_extra_seconds() {
  unsigned char bytes[2] = {};
  // RAND_bytes reports success with 1 only; otherwise the bytes aren't used.
  if (RAND_bytes(bytes, 2) != 1) return 0;
  return ((static_cast<std::uint64_t>(bytes[0]) << 8) | bytes[1]) % 300;
}

// Takes the error by value so that its texts can be moved out. Message becomes SignInNeeded and
// loses its text; Unexpected is folded into Refused.
core::ConnectorError connector_error_from_youtube(YoutubeError e) {
  using CE = core::ConnectorError;
  constexpr auto p = core::Platform::Youtube;
  return std::visit(
      base::Overload{
          [](YoutubeError::Unreachable& v) -> CE { return CE::Unreachable{p, std::move(v.text)}; },
          [](YoutubeError::SignInNeeded&) -> CE { return CE::SignInNeeded{p}; },
          [](YoutubeError::Message&) -> CE { return CE::SignInNeeded{p}; },
          [](YoutubeError::QuotaUsedUp&) -> CE {
            const auto wait = until_pacific_midnight(base::now_unix_ms(), quota_extra_seconds());
            // Milliseconds become whole seconds, rounded down. The random part makes two
            // conversions at the same moment differ.
            return CE::RateLimited{p, static_cast<std::uint64_t>(wait.count() / 1000)};
          },
          [](YoutubeError::SlowDown& v) -> CE { return CE::RateLimited{p, static_cast<std::uint64_t>(v.wait.count())}; },
          [](YoutubeError::Refused& v) -> CE { return CE::Refused{p, std::move(v.text)}; },
          [](YoutubeError::Unexpected& v) -> CE { return CE::Refused{p, std::move(v.text)}; },
      },
      static_cast<YoutubeError::variant&>(e));
}

// Unreachable and Message keep their kind and get no context, only collapsed white space. Refused
// and Unexpected both come back as Refused, so the difference between them is lost here; the
// remaining kinds pass unchanged.
YoutubeError youtube_error_with_context(std::string_view context, YoutubeError e) {
  auto with = [&](const std::string& detail) -> YoutubeError {
    const std::string collapsed = base::collapse_white_space(detail);
    // An empty detail leaves the context alone, without a dangling colon.
    return YoutubeError::Refused{collapsed.empty() ? std::string(context) : std::string(context) + ": " + collapsed};
  };
  if (auto* v = std::get_if<YoutubeError::Unreachable>(&e)) return YoutubeError::Unreachable{base::collapse_white_space(v->text)};
  if (auto* v = std::get_if<YoutubeError::Message>(&e)) return YoutubeError::Message{base::collapse_white_space(v->text)};
  if (auto* v = std::get_if<YoutubeError::Refused>(&e)) return with(v->text);
  if (auto* v = std::get_if<YoutubeError::Unexpected>(&e)) return with(v->text);
  return e;
}

}  // namespace corvalith::youtube
