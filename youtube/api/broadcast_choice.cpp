#include "youtube/api/broadcast_choice.hpp"

#include <limits>
#include <utility>

#include "base/text/ascii.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "connector/calendar.hpp"
#include "youtube/stream/live_chat_watcher.hpp"

namespace corvalith::youtube {

namespace {

constexpr unsigned kChoicePages = 20;
constexpr unsigned kCompletedPages = 4;

bool on_excluded_stream(const json::Value& broadcast, const std::set<std::string>& excluded) {
  if (excluded.empty()) return false;
  const auto bound = connector::text_at(broadcast, "/contentDetails/boundStreamId");
  return bound && excluded.contains(*bound);
}

std::optional<json::Value> first_active(const json::Value& active, const std::set<std::string>& excluded, bool wanted) {
  if (const json::Value* items = list_items(active)) {
    for (const auto& b : *items) {
      if (on_excluded_stream(b, excluded) == wanted) return b;
    }
  }
  return std::nullopt;
}

// User-scheduled broadcasts first, nearest to now; the default broadcast and
// broadcasts without a readable time after them.
std::optional<json::Value> best_upcoming(const json::Value& upcoming, const std::set<std::string>& excluded, bool wanted,
                                         std::int64_t now) {
  const json::Value* items = list_items(upcoming);
  if (items == nullptr) return std::nullopt;
  const json::Value* best = nullptr;
  std::pair<bool, std::int64_t> best_key;
  for (const auto& b : *items) {
    if (on_excluded_stream(b, excluded) != wanted) continue;
    const bool is_default = connector::flag_at(b, "/snippet/isDefaultBroadcast");
    const auto text = connector::text_at(b, "/snippet/scheduledStartTime");
    const auto t = text ? parse_rfc3339_ms(*text) : std::nullopt;
    if (t && *t > now + kUpcomingAheadMs) continue;
    if (t && !is_default && *t < now - kUpcomingBehindMs) continue;
    // Parsed times lie within years 0 to 9999: the difference can't overflow.
    const std::pair<bool, std::int64_t> key = t ? std::pair{is_default, *t > now ? *t - now : now - *t}
                                                : std::pair{true, std::int64_t{0}};
    if (best == nullptr || key < best_key) {
      best = &b;
      best_key = key;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::optional<std::int64_t> digits(std::string_view s, std::size_t at, std::size_t n) {
  std::int64_t v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!base::is_ascii_digit(s[i])) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

}  // namespace

BroadcastPicks pick_broadcasts(const json::Value& active, const json::Value& upcoming,
                               const std::set<std::string>& excluded, std::int64_t now_ms) {
  BroadcastPicks picks;
  picks.main_pick = first_active(active, excluded, false);
  if (!picks.main_pick) picks.main_pick = best_upcoming(upcoming, excluded, false, now_ms);
  if (!excluded.empty()) {
    picks.on_excluded = first_active(active, excluded, true);
    if (!picks.on_excluded) picks.on_excluded = best_upcoming(upcoming, excluded, true, now_ms);
  }
  return picks;
}

async::Task<std::expected<BroadcastPicks, YoutubeError>> choose_broadcast(Api& api, std::set<std::string> excluded,
                                                                         bool fresh) {
  const std::int64_t now = base::now_unix_ms();
  constexpr std::string_view kPart = "id,snippet,status,contentDetails";
  auto listing_active = list_broadcasts(api, std::string(kPart), "active", kChoicePages, fresh);
  auto active = co_await std::move(listing_active);
  if (!active) co_return std::unexpected(std::move(active.error()));
  auto listing_upcoming = list_broadcasts(api, std::string(kPart), "upcoming", kChoicePages, fresh);
  auto upcoming = co_await std::move(listing_upcoming);
  if (!upcoming) co_return std::unexpected(std::move(upcoming.error()));
  co_return pick_broadcasts(*active, *upcoming, excluded, now);
}

std::optional<connector::LiveBroadcast> latest_started(const json::Value& completed, const json::Value& active,
                                                       std::int64_t since_ms) {
  std::optional<connector::LiveBroadcast> best;
  for (const json::Value* list : {&completed, &active}) {
    const json::Value* items = list_items(*list);
    if (items == nullptr) continue;
    for (const auto& b : *items) {
      auto id = connector::text_at(b, "/id");
      const auto text = connector::text_at(b, "/snippet/actualStartTime");
      const auto started = text ? parse_rfc3339_ms(*text) : std::nullopt;
      if (!id || !started || *started < since_ms - kCurrentSlackMs) continue;
      if (!best || *started > best->started_at_ms) best = connector::LiveBroadcast{std::move(*id), *started};
    }
  }
  return best;
}

connector::Op<std::optional<connector::LiveBroadcast>> youtube_current_broadcast(std::shared_ptr<Api> api,
                                                                                 std::int64_t since_ms) {
  auto listing_completed = list_broadcasts(*api, "id,snippet", "completed", kCompletedPages, true);
  auto completed = co_await std::move(listing_completed);
  if (!completed) co_return std::unexpected(connector_error_from_youtube(std::move(completed.error())));
  auto listing_active = list_broadcasts(*api, "id,snippet", "active", kChoicePages, true);
  auto active = co_await std::move(listing_active);
  if (!active) co_return std::unexpected(connector_error_from_youtube(std::move(active.error())));
  co_return latest_started(*completed, *active, since_ms);
}

void merge_recent_stream(const BroadcastMemo& memo, json::Value& list, std::int64_t now_ms) {
  if (!memo.stream || !memo.stream->is_object() || now_ms - memo.stream_made_at_ms >= kMemoWindowMs) return;
  const auto id = connector::filled_text_at(*memo.stream, "/id");
  if (!id) return;
  const auto found = list.is_object() ? list.find("items") : list.end();
  if (!list.is_object() || found == list.end() || !found->is_array()) return;
  json::Value& items = *found;
  for (const auto& item : items) {
    if (item.is_object() && connector::text_at(item, "/id") == id) return;
  }
  items.push_back(*memo.stream);
}

std::set<std::string> vertical_stream_ids(const json::Value& list) {
  std::set<std::string> out;
  if (const json::Value* items = list_items(list)) {
    for (const auto& s : *items) {
      auto id = connector::filled_text_at(s, "/id");
      if (id && connector::text_at(s, "/snippet/title") == kVerticalKeyTitle) out.insert(std::move(*id));
    }
  }
  return out;
}

std::set<std::string> excluded_stream_ids(const json::Value& list, const StreamNames& names) {
  std::set<std::string> out = vertical_stream_ids(list);
  if (const json::Value* items = list_items(list)) {
    for (const auto& s : *items) {
      auto id = connector::filled_text_at(s, "/id");
      if (id && is_vertical_stream(s, names)) out.insert(std::move(*id));
    }
  }
  return out;
}

std::optional<std::string> pick_stream(const json::Value& list, const std::set<std::string>& exclude,
                                       const std::optional<std::string>& preferred_id, const StreamNames& names) {
  const json::Value* items = list_items(list);
  if (items == nullptr) return std::nullopt;
  const auto candidates = stream_candidates(*items, exclude);
  std::vector<const json::Value*> free;
  for (const json::Value* c : candidates) {
    if (!is_vertical_stream(*c, names)) free.push_back(c);
  }
  const auto id_of = [](const json::Value* s) { return connector::text_at(*s, "/id"); };
  if (preferred_id) {
    if (candidates.empty()) return std::nullopt;
    for (const json::Value* c : candidates) {
      if (id_of(c) == preferred_id) return preferred_id;
    }
  }
  if (free.empty()) return candidates.empty() ? std::nullopt : id_of(candidates.front());
  for (const json::Value* c : free) {
    if (connector::flag_at(*c, "/snippet/isDefaultStream")) return id_of(c);
  }
  for (const json::Value* c : free) {
    if (parse_ingest(*c)) return id_of(c);
  }
  return id_of(free.front());
}

std::optional<std::int64_t> parse_rfc3339_ms(std::string_view s) {
  if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
  const auto year = digits(s, 0, 4);
  const auto month = digits(s, 5, 2);
  const auto day = digits(s, 8, 2);
  const auto hour = digits(s, 11, 2);
  const auto minute = digits(s, 14, 2);
  const auto second = digits(s, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::int64_t millis = 0;
  if (s[at] == '.') {
    ++at;
    std::int64_t scale = 100;
    for (; at < s.size() && base::is_ascii_digit(s[at]); ++at, scale /= 10) millis += (s[at] - '0') * scale;
  }
  const std::string_view zone = s.substr(at);
  std::int64_t offset_min = 0;
  if (zone != "Z" && zone != "z") {
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
    const auto oh = digits(zone, 1, 2);
    const auto om = digits(zone, 4, 2);
    if (!oh || !om) return std::nullopt;
    offset_min = (*oh * 60 + *om) * (zone[0] == '-' ? -1 : 1);
  }
  const std::int64_t days = connector::days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  const std::int64_t seconds = days * 86'400 + *hour * 3600 + *minute * 60 + *second - offset_min * 60;
  return seconds * 1000 + millis;
}

}  // namespace corvalith::youtube
