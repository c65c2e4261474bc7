/*
 * Looks for an active YouTube broadcast with a live chat, follows that chat until its stream ends,
 * and starts over. `Watcher::run` lists the broadcasts each round and hands over to `follow` when
 * a chat is found, to `idle` when there is none, or to `check_failed` when the listing failed.
 * Those steps report connector status as events and do their own waiting, so the loop can go
 * straight on to the next listing. `LiveCell` holds the chat id only while a chat is being
 * followed, and `current_live_chat_id` reads it. The watcher ends when sign-in is needed or the
 * event queue is closed.
 */
#include "youtube/stream/live_chat_watcher.hpp"

#include <algorithm>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"

namespace corvalith::youtube {

namespace {

constexpr base::LogTarget kLog{"corvalith_youtube::watcher"};

std::string quota_text() { return to_text(YoutubeError::QuotaUsedUp{}); }

// Nothing when there is no text at `pointer`, but an empty string when the text is blank; callers
// treat the two differently.
std::optional<std::string> trimmed_text(const json::Value& v, std::string_view pointer) {
  auto t = connector::text_at(v, pointer);
  if (!t) return std::nullopt;
  return std::string(base::trim(*t));
}

struct Watcher {
  std::shared_ptr<Api> api;
  EventSender events;
  std::shared_ptr<async::Notify> wake;
  std::shared_ptr<LiveCell> live;
  WatcherOptions options;

  // Failures since a chat was last followed; it sets the length of the back-off. Quota pauses
  // don't count, and only `follow` puts it back to 0.
  std::uint32_t attempt = 0;
  // How many short idle waits are left after a wake-up.
  std::uint32_t quick_checks = 0;
  bool connected_reported = false;
  // The poll that was running when a chat's stream broke, with that chat's id, so a reconnect to
  // the same chat can still close it.
  std::optional<std::pair<std::string, std::optional<TrackedPoll>>> saved_chat;

  // Any status other than `Connected` clears the flag, so the next `report_connected` sends again.
  // A failed push is ignored because `run` checks the queue each round.
  async::Task<void> report(core::ConnectorStatus status) {
    connected_reported = std::holds_alternative<core::ConnectorStatus::Connected>(status);
    core::EventKind kind = core::EventKind::Connector{std::move(status)};
    (void)co_await push_youtube_event(std::move(kind), events);
  }
  async::Task<void> report_connected() {
    if (!connected_reported) co_await report(core::ConnectorStatus::Connected{});
  }

  // A wake-up ends the wait early and grants five short waits: the next five idles use
  // `quick_idle`, the sixth the normal length. Another wake-up during them sets the count back to
  // 5.
  async::Task<void> idle() {
    co_await report_connected();
    auto length = options.idle;
    if (quick_checks > 0) {
      length = options.quick_idle;
      --quick_checks;
    }
    auto race = async::first_of(async::sleep_for(length), wake->wait());
    const auto ended = co_await std::move(race);
    // Index 1 is the second contender, `wake->wait()`.
    if (ended.index() == 1) quick_checks = 5;
  }

  async::Task<void> quota_pause() {
    core::ConnectorStatus status = core::ConnectorStatus::Disconnected{quota_text()};
    co_await report(std::move(status));
    const auto length = until_pacific_midnight(base::now_unix_ms(), quota_extra_seconds());
    // Set before the wait and cleared after it, so the api knows of the pause for its whole length
    // and the next listing finds it lifted.
    api->set_quota_pause(length);
    co_await options.wait(length);
    api->clear_quota_pause();
  }

  async::Task<void> back_off() {
    co_await options.wait(watcher_failure_wait(attempt, base::now_unix_ms()));
  }

  // False when the watcher ends.
  async::Task<bool> check_failed(const YoutubeError& e) {
    if (std::holds_alternative<YoutubeError::SignInNeeded>(e)) {
      co_await report(core::ConnectorStatus::SignInNeeded{});
      co_return false;
    }
    if (std::holds_alternative<YoutubeError::QuotaUsedUp>(e)) {
      co_await quota_pause();
      co_return true;
    }
    // Counted before the report, so the first failure is reported as attempt 1 and waits the
    // shortest time.
    ++attempt;
    co_await report(core::ConnectorStatus::Reconnecting{attempt});
    if (const auto* slow = std::get_if<YoutubeError::SlowDown>(&e)) {
      base::log_warn(kLog, "YouTube asked for a moment's pause attempt={}", attempt);
      co_await options.wait(watcher_slow_down_wait(attempt, slow->wait));
      co_return true;
    }
    base::log_warn(kLog, "couldn't check YouTube for a live stream error={}", to_text(e));
    co_await back_off();
    co_return true;
  }

  // False when the watcher ends.
  async::Task<bool> follow(std::string chat_id) {
    attempt = 0;
    co_await report_connected();
    std::optional<TrackedPoll> tracked;
    // A saved poll is taken up only by the same chat; for a different one it is dropped by the
    // reset.
    if (saved_chat && saved_chat->first == chat_id) tracked = std::move(saved_chat->second);
    saved_chat.reset();
    // Set before `StreamOnline` is sent, so whoever receives that event can already look up the
    // chat id.
    live->set(chat_id);
    core::EventKind online = core::EventKind::StreamOnline{};
    (void)co_await push_youtube_event(std::move(online), events);
    auto stream = run_youtube_chat_stream(api, chat_id, events, tracked, options.stream);
    const ChatStreamEnd end = co_await std::move(stream);
    // Cleared for each kind of ending and before any wait, so chat lookups are refused while the
    // watcher backs off.
    live->set(std::nullopt);
    // Only a chat that really ended sends `StreamOffline`. After the other endings a later
    // `follow` sends `StreamOnline` again with no offline event between them.
    if (std::holds_alternative<chat_stream_end::ChatEnded>(end)) {
      api->forget_active_broadcasts();
      core::EventKind offline = core::EventKind::StreamOffline{};
      (void)co_await push_youtube_event(std::move(offline), events);
      co_return true;
    }
    if (tracked) saved_chat.emplace(chat_id, std::move(tracked));
    if (const auto* lost = std::get_if<chat_stream_end::Lost>(&end)) {
      ++attempt;
      co_await report(core::ConnectorStatus::Reconnecting{attempt});
      base::log_warn(kLog, "YouTube chat stream lost reason={} attempt={}", lost->reason, attempt);
      co_await back_off();
      co_return true;
    }
    if (std::holds_alternative<chat_stream_end::SignInNeeded>(end)) {
      co_await report(core::ConnectorStatus::SignInNeeded{});
      co_return false;
    }
    if (std::holds_alternative<chat_stream_end::QuotaUsedUp>(end)) {
      co_await quota_pause();
      co_return true;
    }
    // The one alternative left. A new kind of end would have to be handled above, or `std::get`
    // throws here.
    const auto& retry = std::get<chat_stream_end::RetryAfter>(end);
    ++attempt;
    co_await report(core::ConnectorStatus::Reconnecting{attempt});
    co_await options.wait(watcher_slow_down_wait(attempt, retry.delay));
    co_return true;
  }

  async::Task<void> run() {
    // Values are named before each wait: g++ 12 destroys temporaries of an
    // awaiting expression twice.
    core::EventKind first_report = core::EventKind::Connector{core::ConnectorStatus::Connected{}};
    if (!co_await push_youtube_event(std::move(first_report), events)) co_return;
    connected_reported = true;
    for (bool first = true;; first = false) {
      // The first round skips this check, since the push just above has shown the queue to be
      // open.
      if (!first && !events.is_open()) co_return;
      auto listing = list_active_broadcasts(*api);
      auto found = co_await std::move(listing);
      if (!found) {
        if (!co_await check_failed(found.error())) co_return;
        continue;
      }
      // Takes the first broadcast with a chat; those without one are in the list too.
      const auto chat = std::find_if(found->begin(), found->end(),
                                     [](const ActiveBroadcast& b) { return b.live_chat_id.has_value(); });
      if (chat == found->end()) {
        co_await idle();
        continue;
      }
      if (!co_await follow(*chat->live_chat_id)) co_return;
    }
  }
};

}  // namespace

std::expected<std::string, core::ConnectorError> current_live_chat_id(const LiveCell& live) {
  auto id = live.get();
  if (!id) return std::unexpected(core::ConnectorError::Refused{core::Platform::Youtube,
                                                                "you aren't live on YouTube right now"});
  return std::move(*id);
}

// A page holds up to 50 entries, so the limit of 20 used for active broadcasts covers up to 1000.
// The strings are taken by value because the coroutine may outlive the caller's temporaries.
async::Task<std::expected<json::Value, YoutubeError>> list_broadcasts(Api& api, std::string part, std::string status,
                                                                      unsigned page_limit, bool fresh) {
  connector::http::QueryPairs query = {
      {"part", std::move(part)}, {"broadcastStatus", std::move(status)}, {"broadcastType", "all"}, {"maxResults", "50"}};
  auto listing = api.list_all_pages("/liveBroadcasts", std::move(query), page_limit, fresh);
  co_return co_await std::move(listing);
}

async::Task<std::expected<std::vector<ActiveBroadcast>, YoutubeError>> list_active_broadcasts(Api& api) {
  auto listing = list_broadcasts(api, "snippet", "active", 20, true);
  auto answer = co_await std::move(listing);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  std::vector<ActiveBroadcast> out;
  std::vector<std::string> ids;
  const json::Value* items = connector::find_at(*answer, "/items");
  if (items != nullptr && items->is_array()) {
    for (const auto& item : *items) {
      ActiveBroadcast b{trimmed_text(item, "/id").value_or(""), trimmed_text(item, "/snippet/liveChatId")};
      // A blank chat id counts as none. An id of " b1 " with a blank chat becomes "b1" without a
      // chat: still listed and remembered, but not followed. Entries with neither are skipped.
      if (b.live_chat_id && b.live_chat_id->empty()) b.live_chat_id.reset();
      if (b.id.empty() && !b.live_chat_id) continue;
      if (!b.id.empty()) ids.push_back(b.id);
      out.push_back(std::move(b));
    }
  }
  // Called even when nothing was found, so the api also learns of an empty result.
  api.remember_active_broadcasts(std::move(ids));
  co_return out;
}

// These events arise here, so both times are the current one. False means the queue didn't take
// the event.
async::Task<bool> push_youtube_event(core::EventKind kind, EventSender& events) {
  const std::int64_t now = base::now_unix_ms();
  core::Event e;
  e.platform = core::Platform::Youtube;
  e.occurred_at = now;
  e.received_at = now;
  e.kind = std::move(kind);
  auto sent = co_await events.send(std::move(e));
  co_return sent.has_value();
}

// Doubles from 1 s and stops at 60 s: attempts 1, 2 and 6 give 1, 2 and 32 s, and from attempt 7
// on 64 is cut to 60. Up to 499 ms from the clock are added on top: attempt 4 at a time of 1234 ms
// gives 8000 + 234 = 8234 ms. A negative time adds nothing, as its remainder would shorten the
// wait.
std::chrono::milliseconds watcher_failure_wait(std::uint32_t attempt, std::int64_t now_ms) {
  const std::uint32_t exponent = std::min<std::uint32_t>(attempt == 0 ? 0 : attempt - 1, 6);
  const std::int64_t seconds = std::min<std::int64_t>(1LL << exponent, 60);
  return std::chrono::milliseconds(seconds * 1000 + (now_ms < 0 ? 0 : now_ms % 500));
}

// The longer of the back-off (5, 10, 20, 40, then 60 s) and the time asked for, but never above 60
// s. Attempt 2 with 30 s asked waits 30 s; with 5 s asked it waits 10 s.
std::chrono::milliseconds watcher_slow_down_wait(std::uint32_t attempt, std::chrono::milliseconds asked) {
  const std::uint32_t exponent = std::min<std::uint32_t>(attempt == 0 ? 0 : attempt - 1, 4);
  const std::chrono::milliseconds backoff = std::min<std::chrono::milliseconds>(std::chrono::seconds(5LL << exponent),
                                                                                std::chrono::seconds(60));
  return std::min<std::chrono::milliseconds>(std::max(backoff, asked), std::chrono::seconds(60));
}

async::Task<void> watch_youtube_live_chat(std::shared_ptr<Api> api, EventSender events,
                                          std::shared_ptr<async::Notify> wake, std::shared_ptr<LiveCell> live,
                                          WatcherOptions options) {
  if (!options.wait) options.wait = [](std::chrono::milliseconds d) { return async::sleep_for(d); };
  // Must follow the line above, so that the stream gets either the caller's wait or the default,
  // never an empty function.
  if (!options.stream.wait) options.stream.wait = options.wait;
  // Lives in this coroutine's frame; the member coroutines work on it through `this`, so it has to
  // last until `run` is done.
  Watcher w{std::move(api), std::move(events), std::move(wake), std::move(live), std::move(options)};
  auto body = w.run();
  co_await std::move(body);
}

}  // namespace corvalith::youtube
