/*
 * Polls Facebook for a connected Page's live comments and turns them into engine events. The feed
 * task loops in two stages: it asks the Graph for the live video, then reads that video's comments
 * from a moving cursor until the video ends, changes or a read fails. Each JSON element becomes a
 * LiveComment, passes the SeenComments filter by id, and goes out as a chat event. The cursor
 * saves rereading, while the filter is what stops repeats, so the two may overlap freely. The task
 * ends after reporting a needed sign-in, or when the event queue no longer accepts events.
 */
#include "facebook/comment_feed.hpp"

#include <algorithm>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/decimal.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "connector/calendar.hpp"

namespace corvalith::facebook {

namespace {

constexpr base::LogTarget kLog{"corvalith_facebook::feed"};
using Clock = std::chrono::steady_clock;

async::Task<void> send_sign_in_needed(async::QueueSender<core::Event>& events) {
  core::Event e;
  e.platform = core::Platform::Facebook;
  e.occurred_at = e.received_at = base::now_unix_ms();
  e.kind = core::kind::Connector{core::ConnectorStatus::SignInNeeded{}};
  (void)co_await events.send(std::move(e));
}

// Drops one leading plus before parsing, so "+5" gives 5. Empty text and "++5" give none.
std::optional<std::int64_t> whole(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || s.starts_with('-') || s.starts_with('+')) {
    return s.starts_with('-') ? base::parse_signed_decimal(s) : std::nullopt;
  }
  return base::parse_signed_decimal(s);
}

}  // namespace

// The set answers whether an id is known and the queue keeps arrival order, so both must hold the
// same ids. A repeat returns early without moving its id to the back: age counts from the first
// sighting. Adding id 2001 evicts the oldest one, which would then count as new again.
bool SeenComments::insert(const std::string& id) {
  if (!lookup_.insert(id).second) return false;
  queue_.push_back(id);
  while (queue_.size() > kCapacity) {
    lookup_.erase(queue_.front());
    queue_.pop_front();
  }
  return true;
}

void SeenComments::clear() {
  queue_.clear();
  lookup_.clear();
}

// Splits at the "T", reads date and clock as whole numbers, then shifts by the zone to UTC.
// "2024-01-15T10:20:30+0000" is day 19737 since 1970, so 19737 * 86400 + 37230 = 1705314030
// seconds, returned as 1705314030000.
std::optional<std::int64_t> parse_created_time(std::string_view text) {
  const auto t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> date;
  for (std::string_view rest = text.substr(0, t);;) {
    const auto dash = rest.find('-');
    date.push_back(rest.substr(0, dash));
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  if (date.size() < 3) return std::nullopt;
  const auto y = whole(date[0]), m = whole(date[1]), d = whole(date[2]);
  if (!y || !m || !d) return std::nullopt;
  const std::string_view time = text.substr(t + 1);
  // Eight characters hold "10:20:30". Shorter text must leave here, because substr(8) below throws
  // when the start lies past the end.
  if (time.size() < 8) return std::nullopt;
  std::vector<std::string_view> hms;
  for (std::string_view rest = time.substr(0, 8);;) {
    const auto colon = rest.find(':');
    hms.push_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (hms.size() < 3) return std::nullopt;
  const auto hh = whole(hms[0]), mm = whole(hms[1]), ss = whole(hms[2]);
  if (!hh || !mm || !ss) return std::nullopt;
  const std::string_view zone = time.substr(8);
  std::int64_t offset = 0;
  std::string digits;
  for (const char c : zone) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  // The sign is reversed because local time minus its offset is UTC: "+0200" gives -7200 and
  // "-0500" gives +18000. A zone with fewer than four digits, such as "Z", leaves the offset at 0.
  if (digits.size() >= 4) {
    offset = ((digits[0] - '0') * 10 + (digits[1] - '0')) * 3600 + ((digits[2] - '0') * 10 + (digits[3] - '0')) * 60;
    if (!zone.empty() && zone.front() != '-') offset = -offset;
  }
  const std::int64_t days = connector::days_from_civil(*y, static_cast<unsigned>(*m), static_cast<unsigned>(*d));
  return (days * 86'400 + *hh * 3'600 + *mm * 60 + *ss + offset) * 1000;
}

// Only a missing id discards the element, since repeats are recognised by it. An absent or
// unreadable time falls back to now_ms, and an absent message to empty text.
std::optional<LiveComment> comment_from_json(const json::Value& element, std::int64_t now_ms) {
  if (!element.is_object()) return std::nullopt;
  auto id = connector::text_at(element, "/id");
  if (!id) return std::nullopt;
  LiveComment c;
  c.id = std::move(*id);
  c.message = connector::text_at(element, "/message").value_or("");
  const auto created = connector::text_at(element, "/created_time");
  c.created_at_ms = created ? parse_created_time(*created).value_or(now_ms) : now_ms;
  c.from_id = connector::text_at(element, "/from/id");
  c.from_name = connector::text_at(element, "/from/name").value_or("Someone");
  c.picture_url = connector::text_at(element, "/from/picture/data/url");
  return c;
}

core::Event comment_event(const LiveComment& comment, std::string_view page_id) {
  core::Event e;
  e.platform = core::Platform::Facebook;
  e.origin = core::EventOrigin::Live;
  e.source_id = comment.id;
  e.occurred_at = e.received_at = comment.created_at_ms;
  core::kind::ChatMessage m;
  m.actor.platform = core::Platform::Facebook;
  m.actor.display_name = comment.from_name;
  m.actor.id = comment.from_id;
  m.actor.avatar_url = comment.picture_url;
  // The Page's own comments carry the broadcaster role. An unknown page id grants it to nobody,
  // and a comment without an author id never matches.
  m.actor.roles = !page_id.empty() && comment.from_id == page_id ? core::role::BROADCASTER : 0;
  m.content = core::content_from_text(comment.message);
  e.kind = std::move(m);
  return e;
}

// Reads a single page of at most 100 comments, oldest first. Without a cursor it starts at the
// beginning of the video. Elements that can't be read are skipped, and a reply without a data
// array yields an empty page, not an error.
async::Task<std::expected<CommentPage, GraphError>> live_comments(const Graph& graph, std::string video_id,
                                                                std::optional<std::string> after) {
  if (!is_facebook_id(video_id)) co_return std::unexpected(GraphError::Refused{"that isn't a Facebook id"});
  connector::http::QueryPairs query{{"filter", "toplevel"},
                                    {"order", "chronological"},
                                    {"live_filter", "no_filter"},
                                    {"fields", "id,message,created_time,from{id,name,picture}"},
                                    {"limit", "100"}};
  if (after) query.emplace_back("after", *after);
  auto call = graph.graph_request("GET", "/" + video_id + "/comments", std::move(query), std::nullopt);
  auto answer = co_await std::move(call);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  CommentPage page;
  const std::int64_t now = base::now_unix_ms();
  if (const auto* data = connector::find_at(*answer, "/data"); data && data->is_array()) {
    for (const auto& element : *data) {
      if (auto c = comment_from_json(element, now)) page.comments.push_back(std::move(*c));
    }
  }
  page.next = connector::text_at(*answer, "/paging/cursors/after");
  co_return page;
}

// Holding the Graph by shared_ptr keeps it alive across every wait, which matters because
// live_comments takes it by reference.
async::Task<void> run_facebook_comment_feed(std::shared_ptr<const Graph> graph, async::QueueSender<core::Event> events,
                                            FeedTiming timing) {
  std::optional<std::string> last_video;
  SeenComments seen;
  for (;;) {
    // 1. Is the Page live?
    auto asking = graph->live_video_id();
    auto live = co_await std::move(asking);
    if (!live) {
      if (std::holds_alternative<GraphError::SignInNeeded>(live.error())) {
        co_await send_sign_in_needed(events);
        co_return;
      }
      if (const auto* slow = std::get_if<GraphError::RateLimited>(&live.error())) {
        // The wait Facebook asked for is capped by max_slow_down_wait, 15 minutes by default.
        co_await async::sleep_for(std::min<std::chrono::milliseconds>(std::chrono::seconds(slow->seconds), timing.max_slow_down_wait));
        continue;
      }
      base::log_warn(kLog, "Facebook: couldn't ask whether the Page is live error={}", to_text(live.error()));
    }
    // Covers both a failed question, already logged, and a good answer saying that nothing is
    // live.
    if (!live || !*live) {
      co_await async::sleep_for(timing.idle_wait);
      continue;
    }
    // 2. Reading one live video.
    const std::string video = **live;
    // Ids are forgotten only when the video changes. Returning to the same video after a failed
    // read starts again without a cursor, and the remembered ids then hold back what was already
    // delivered.
    if (last_video != video) {
      seen.clear();
      last_video = video;
    }
    std::optional<std::string> cursor;
    auto last_check = Clock::now();
    bool start_over = false;
    while (!start_over) {
      auto reading = live_comments(*graph, video, cursor);
      auto page = co_await std::move(reading);
      if (!page) {
        if (std::holds_alternative<GraphError::SignInNeeded>(page.error())) {
          co_await send_sign_in_needed(events);
          co_return;
        }
        if (const auto* slow = std::get_if<GraphError::RateLimited>(&page.error())) {
          co_await async::sleep_for(std::min<std::chrono::milliseconds>(std::chrono::seconds(slow->seconds), timing.max_slow_down_wait));
          // The cursor is unchanged, so the same page is asked for again and no comment is passed
          // over.
          continue;
        }
        base::log_warn(kLog, "Facebook: couldn't read the comments error={}", to_text(page.error()));
        start_over = true;
        break;
      }
      for (const auto& comment : page->comments) {
        if (!seen.insert(comment.id)) continue;
        auto sending = events.send(comment_event(comment, graph->page_id()));
        if (auto sent = co_await std::move(sending); !sent) co_return;
      }
      // A page without a next cursor keeps the old one, so the next poll repeats that request and
      // relies on the seen ids.
      if (page->next) cursor = page->next;
      // With no new comments nothing is sent, so a closed queue would go unnoticed without this
      // check.
      if (!events.is_open()) co_return;
      if (Clock::now() - last_check >= timing.live_check_every) {
        last_check = Clock::now();
        auto checking = graph->live_video_id();
        auto still = co_await std::move(checking);
        if (!still && std::holds_alternative<GraphError::SignInNeeded>(still.error())) {
          co_await send_sign_in_needed(events);
          co_return;
        }
        // Only a clear answer ends the reading: no live video, or a different one. A failed check
        // other than a needed sign-in leaves the current video in use.
        if (still && (!*still || **still != video)) {
          start_over = true;
          break;
        }
      }
      co_await async::sleep_for(timing.poll_every);
    }
    co_await async::sleep_for(timing.idle_wait);
  }
}

}  // namespace corvalith::facebook
