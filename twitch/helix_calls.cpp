/*
 * Sends a handful of Twitch Helix requests and turns their JSON into typed values. Each call
 * builds its query or body, awaits send_helix_request, passes a failure on unchanged, then hands
 * the first entry of the answer's "data" list, or each entry for categories, to a row reader. The
 * row readers know nothing of the network and report trouble as plain text, which the calls wrap
 * in TwitchError::Unexpected. The timestamp parser at the end stands apart and works on text
 * alone.
 */
#include "twitch/helix_calls.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "base/text/decimal.hpp"
#include "base/time.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "connector/calendar.hpp"

namespace corvalith::twitch {

namespace {

enum class Want { Text, Count, List };

// Member `i` of a row given as an object (by name) or an array (by position).
const json::Value* row_member(const json::Value& row, std::string_view name, std::size_t i) {
  if (row.is_object()) {
    // The result points into the row, so the row must outlive it. A member that is present but
    // null still gives a pointer, and row_text then reports it as a wrong type rather than as
    // missing.
    const auto it = row.find(std::string(name));
    return it == row.end() ? nullptr : &*it;
  }
  if (row.is_array()) return i < row.size() ? &row[i] : nullptr;
  return nullptr;
}

// Three outcomes: the text, an empty optional when an optional member is absent, or an error
// naming the member. With `required` set, a success always holds a text, which is why callers may
// dereference it unchecked.
std::expected<std::optional<std::string>, std::string> row_text(const json::Value& row, std::string_view name,
                                                                std::size_t i, bool required) {
  const auto* v = row_member(row, name, i);
  if (v == nullptr) {
    if (required) return std::unexpected("missing field `" + std::string(name) + "`");
    return std::optional<std::string>();
  }
  if (!v->is_string()) return std::unexpected("invalid type: expected a string for `" + std::string(name) + "`");
  return std::optional<std::string>(v->get<std::string>());
}

bool is_row(const json::Value& row) { return row.is_object() || row.is_array(); }

// Gives a pointer into `answer`, so the caller must keep the answer alive while it reads the row.
// An answer that isn't an object, has no "data" list or has an empty one gives nullptr, and each
// caller decides whether that is an error.
const json::Value* first_data(const json::Value& answer) {
  if (!answer.is_object()) return nullptr;
  const auto it = answer.find("data");
  if (it == answer.end() || !it->is_array() || it->empty()) return nullptr;
  return &(*it)[0];
}

// Expands to several statements and may return from the enclosing function, so it only fits
// functions whose error is a std::string and can't be the body of an unbraced `if`. `var` becomes
// an optional text: dereference it after a required read, use value_or after an optional one.
#define TRY_TEXT(var, row, name, i, required)                 \
  auto var##_read = row_text(row, name, i, required);         \
  if (!var##_read) return std::unexpected(var##_read.error()); \
  auto var = std::move(*var##_read)

std::expected<TwitchPollChoice, std::string> read_choice(const json::Value& row) {
  if (!is_row(row)) return std::unexpected("invalid type: expected a poll choice");
  TRY_TEXT(id, row, "id", 0, true);
  TRY_TEXT(title, row, "title", 1, true);
  TwitchPollChoice c{std::move(*id), std::move(*title), 0};
  // Absent votes leave the count at 0, but votes that are present must be a whole number of at
  // least 0: 12 is taken, while -1 or "12" fails the choice.
  if (const auto* v = row_member(row, "votes", 2)) {
    if (v->is_number_unsigned()) {
      c.votes = v->get<std::uint64_t>();
    } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
      c.votes = static_cast<std::uint64_t>(v->get<std::int64_t>());
    } else {
      return std::unexpected(std::string("invalid value: expected a whole number of votes for `votes`"));
    }
  }
  return c;
}

}  // namespace

// The positions follow the order of the reads, so ["7","ann","Ann"] is a complete row: the picture
// and the broadcaster type are optional and become empty texts.
std::expected<User, std::string> read_user_row(const json::Value& row) {
  if (!is_row(row)) return std::unexpected("invalid type: expected a user");
  TRY_TEXT(id, row, "id", 0, true);
  TRY_TEXT(login, row, "login", 1, true);
  TRY_TEXT(display_name, row, "display_name", 2, true);
  TRY_TEXT(image, row, "profile_image_url", 3, false);
  TRY_TEXT(type, row, "broadcaster_type", 4, false);
  return User{std::move(*id), std::move(*login), std::move(*display_name), image.value_or(""), type.value_or("")};
}

std::expected<TwitchPoll, std::string> read_poll_row(const json::Value& row) {
  if (!is_row(row)) return std::unexpected("invalid type: expected a poll");
  TRY_TEXT(id, row, "id", 0, true);
  TRY_TEXT(status, row, "status", 1, true);
  TwitchPoll poll{std::move(*id), std::move(*status), {}};
  // A poll without choices is valid and gets an empty list. One unreadable choice fails the whole
  // poll, so a caller never sees a shortened list.
  if (const auto* choices = row_member(row, "choices", 2)) {
    if (!choices->is_array()) return std::unexpected(std::string("invalid type: expected a list for `choices`"));
    for (const auto& c : *choices) {
      auto choice = read_choice(c);
      if (!choice) return std::unexpected(choice.error());
      poll.choices.push_back(std::move(*choice));
    }
  }
  return poll;
}

#undef TRY_TEXT

// The coroutine keeps only a reference to `helix`, so the Helix must live until the task has
// finished.
async::Task<std::expected<User, TwitchError>> current_user(const Helix& helix) {
  auto call_1 = send_helix_request(helix, "GET", "/users", {}, std::nullopt);
  auto answer = co_await std::move(call_1);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  const auto* row = first_data(*answer);
  if (row == nullptr) co_return std::unexpected(TwitchError::Unexpected{"no user returned"});
  auto user = read_user_row(*row);
  if (!user) co_return std::unexpected(TwitchError::Unexpected{user.error()});
  // Set only once the whole row has been read, so a failed call leaves the earlier cached type in
  // place.
  helix.broadcaster_type->set(user->broadcaster_type);
  co_return std::move(*user);
}

// Takes objects only and gives no reason for a refusal, since find_categories simply skips such a
// row. Id and name are needed; the picture is optional.
std::optional<connector::CategoryMatch> read_category_row(const json::Value& row) {
  if (!row.is_object()) return std::nullopt;
  auto id = connector::text_at(row, "/id");
  auto name = connector::text_at(row, "/name");
  if (!id || !name) return std::nullopt;
  std::optional<std::string> image;
  if (auto art = connector::text_at(row, "/box_art_url")) {
    std::string s = std::move(*art);
    // Fills the size placeholders in the picture's address, so "a-{width}x{height}.jpg" becomes
    // "a-52x72.jpg". The search resumes at + 2, just past the two digits put in, so replaced text
    // isn't scanned again.
    for (auto at = s.find("{width}"); at != std::string::npos; at = s.find("{width}", at + 2)) s.replace(at, 7, "52");
    for (auto at = s.find("{height}"); at != std::string::npos; at = s.find("{height}", at + 2)) s.replace(at, 8, "72");
    image = std::move(s);
  }
  return connector::CategoryMatch{std::move(*id), std::move(*name), std::move(image)};
}

async::Task<std::expected<std::vector<connector::CategoryMatch>, TwitchError>> find_categories(const Helix& helix,
                                                                                              std::string text) {
  // Trimmed before it is cut, so leading blanks don't use up the 100 characters. The result is
  // copied into a string of its own, and a blank search answers with an empty list without asking
  // Twitch.
  const std::string query(base::take_chars(base::trim(text), 100));
  if (query.empty()) co_return std::vector<connector::CategoryMatch>{};
  auto call_2 = send_helix_request(helix, "GET", "/search/categories", {{"query", query}, {"first", "10"}},
                                            std::nullopt);
  auto answer = co_await std::move(call_2);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  std::vector<connector::CategoryMatch> out;
  // An answer without a "data" list counts as no matches, not as an error, and unreadable rows are
  // left out one by one.
  if (answer->is_object()) {
    if (const auto it = answer->find("data"); it != answer->end() && it->is_array()) {
      for (const auto& row : *it) {
        if (auto match = read_category_row(row)) out.push_back(std::move(*match));
      }
    }
  }
  co_return out;
}

async::Task<std::expected<std::optional<TwitchPoll>, TwitchError>> get_poll(const Helix& helix,
                                                                          std::string broadcaster_id,
                                                                          std::string poll_id) {
  auto call_3 = send_helix_request(helix, "GET", "/polls",
                                            {{"broadcaster_id", std::move(broadcaster_id)}, {"id", std::move(poll_id)}},
                                            std::nullopt);
  auto answer = co_await std::move(call_3);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  const auto* row = first_data(*answer);
  // No row means that the poll wasn't found, which is a success with an empty optional; a row that
  // can't be read is an error.
  if (row == nullptr) co_return std::optional<TwitchPoll>();
  auto poll = read_poll_row(*row);
  if (!poll) co_return std::unexpected(TwitchError::Unexpected{poll.error()});
  co_return std::optional<TwitchPoll>(std::move(*poll));
}

async::Task<std::expected<void, TwitchError>> ban_chat_user(const Helix& helix, std::string broadcaster_id,
                                                          std::string moderator_id, std::string user_id,
                                                          std::optional<std::uint32_t> duration_s,
                                                          std::optional<std::string> reason) {
  json::Value data = json::Value::object();
  data["user_id"] = std::move(user_id);
  // Holds the value at both ends: 0 becomes 1, and 2,000,000 becomes 1,209,600, which is 14 *
  // 86,400 seconds. Without a duration the member is left out altogether.
  if (duration_s) data["duration"] = std::clamp<std::uint32_t>(*duration_s, 1, 1'209'600);
  // An empty reason is treated like none; a longer one is cut to 500 characters.
  if (reason && !reason->empty()) data["reason"] = std::string(base::take_chars(*reason, 500));
  json::Value body = json::Value::object();
  // The ban's details sit inside a "data" object in the body, while the broadcaster and moderator
  // ids travel in the query.
  body["data"] = std::move(data);
  auto call_4 = send_helix_request(
      helix, "POST", "/moderation/bans",
      {{"broadcaster_id", std::move(broadcaster_id)}, {"moderator_id", std::move(moderator_id)}}, std::move(body));
  auto answer = co_await std::move(call_4);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return std::expected<void, TwitchError>{};
}

async::Task<connector::Result<void>> require_scope(const Helix& helix, std::string scope) {
  const auto granted = co_await helix.auth->granted_scopes();
  // With no recorded scopes there is nothing to compare against, so the call goes ahead and Twitch
  // itself decides. Otherwise the scope has to match one of the granted texts exactly.
  if (granted.empty()) co_return connector::Result<void>{};
  for (const auto& g : granted) {
    if (g == scope) co_return connector::Result<void>{};
  }
  co_return std::unexpected(core::ConnectorError::MissingPermission{core::Platform::Twitch, std::move(scope)});
}

// Takes the answer by value so that the row pointer stays valid while it is read. Unlike get_poll,
// an answer without a row is an error here.
std::expected<TwitchPoll, TwitchError> poll_from_answer(json::Value answer) {
  const auto* row = first_data(answer);
  if (row == nullptr) return std::unexpected(TwitchError::Unexpected{"no poll returned"});
  auto poll = read_poll_row(*row);
  if (!poll) return std::unexpected(TwitchError::Unexpected{poll.error()});
  return std::move(*poll);
}

namespace {

// Drops one leading plus before parsing, and refuses a leading minus unless the caller allows it.
// A lone "+" leaves nothing and is refused.
std::optional<std::int64_t> whole(std::string_view s, bool allow_minus) {
  if (s.starts_with('+')) {
    s.remove_prefix(1);
  } else if (s.starts_with('-') && !allow_minus) {
    return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  return base::parse_signed_decimal(s);
}

std::optional<double> seconds_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string_view digits = s;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  bool dot = false;
  bool any = false;
  // Allows digits and one dot after an optional sign. This check comes first because from_chars
  // alone would also take forms such as "1e3", "inf" and "nan".
  for (const char c : digits) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
    } else {
      return std::nullopt;
    }
  }
  if (!any) return std::nullopt;
  double v = 0;
  // from_chars doesn't accept a leading plus, so it is dropped here; a minus stays.
  const std::string owned(s.starts_with('+') ? s.substr(1) : s);
  auto [p, ec] = std::from_chars(owned.data(), owned.data() + owned.size(), v);
  if (ec != std::errc() || p != owned.data() + owned.size()) return std::nullopt;
  return v;
}

// Keeps empty pieces, so n separators give n + 1 pieces: "10:20:30" gives three and "" gives one
// empty piece. The pieces are views into `s` and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

}  // namespace

std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text) {
  const auto t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  const auto date = split(text.substr(0, t), '-');
  if (date.size() < 3) return std::nullopt;
  const auto year = whole(date[0], false);
  const auto month = base::parse_signed_decimal(date[1]);
  const auto day = base::parse_signed_decimal(date[2]);
  // The range check also keeps negative months and days away from the casts to unsigned below.
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  std::string_view time = text.substr(t + 1);
  while (time.ends_with('Z')) time.remove_suffix(1);
  // Must come before the split at ':', because an offset has a colon of its own: "10:20:30+02:00"
  // is first cut to "10:20:30".
  if (const auto plus = time.find('+'); plus != std::string_view::npos) time = time.substr(0, plus);
  const auto parts = split(time, ':');
  if (parts.size() < 3) return std::nullopt;
  const auto hour = whole(parts[0], true);
  const auto minute = whole(parts[1], true);
  const auto seconds = seconds_number(parts[2]);
  if (!hour || !minute || !seconds) return std::nullopt;
  const std::int64_t days = connector::days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  // Drops anything finer than a millisecond: 12.3456 seconds give 12,345.
  const double sec_ms = std::trunc(*seconds * 1000.0);
  const std::int64_t s_ms = sec_ms >= 9.2e18 ? std::numeric_limits<std::int64_t>::max()
                                              : (std::isnan(sec_ms) ? 0 : static_cast<std::int64_t>(sec_ms));
  // Sums the parts in milliseconds: day 1 at 00:01:02.5 is 86,400,000 + 60,000 + 2,500 =
  // 86,462,500.
  return days * 86'400'000 + *hour * 3'600'000 + *minute * 60'000 + s_ms;
}

}  // namespace corvalith::twitch
