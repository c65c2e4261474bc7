/*
 * Finds or makes the broadcast to go live on, ties it to a stream key and answers where to send
 * the picture. Both main operations take `main_memo_lock`, list the streams, merge in the one made
 * recently, and then choose a broadcast: a listed one, else the remembered one, else a new one.
 * The memo is written after each creation or rebinding while the lock is held, so the next caller
 * sees it even if YouTube's lists lag behind. Editing then adds the vertical broadcast, while
 * going live reads the ingest address of the chosen key.
 */
#include "youtube/api/going_live.hpp"

#include <set>
#include <utility>

#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/time.hpp"
#include "connector/answer_reading.hpp"
#include "youtube/api/broadcast_choice.hpp"
#include "youtube/api/stream_keys.hpp"
#include "youtube/api/utc_timestamp.hpp"

namespace corvalith::youtube {

namespace {

constexpr base::LogTarget kLog{"corvalith_youtube::live"};
// YouTube limits a broadcast's title to 100 characters, so a longer one is cut before it is sent.
constexpr std::size_t kTitleChars = 100;

// The bound is strict: a memo exactly as old as the window no longer counts.
bool memo_counts(std::int64_t made_at_ms, std::int64_t now_ms) { return now_ms - made_at_ms < kMemoWindowMs; }

// Callers hold the memo's lock. The time is read here, after the requests, so the window runs from
// when YouTube accepted the broadcast or its new binding, not from when the operation began.
void remember_broadcast(BroadcastMemo& memo, std::string broadcast_id, std::string stream_id) {
  memo.broadcast_id = std::move(broadcast_id);
  memo.stream_id = std::move(stream_id);
  memo.broadcast_made_at_ms = base::now_unix_ms();
}

}  // namespace

// A broadcast without a status compares unequal to both texts and so counts as not on air.
bool is_on_air(const json::Value& broadcast) {
  const auto status = connector::text_at(broadcast, "/status/lifeCycleStatus");
  return status == "liveStarting" || status == "live";
}

async::Task<std::expected<void, YoutubeError>> bind_broadcast(Api& api, std::string broadcast_id, std::string stream_id) {
  // Callers may pass an empty id when a listed broadcast has none, so this check turns that into a
  // clear error before anything is sent.
  if (broadcast_id.empty() || stream_id.empty()) {
    co_return std::unexpected(YoutubeError::Unexpected{"couldn't bind the live broadcast: missing broadcast or stream id"});
  }
  auto binding = api.send_api_request(
      "POST", "/liveBroadcasts/bind", {{"id", std::move(broadcast_id)}, {"part", "id"}, {"streamId", std::move(stream_id)}},
      std::nullopt);
  auto bound = co_await std::move(binding);
  if (!bound) co_return std::unexpected(youtube_error_with_context("couldn't bind the live broadcast", std::move(bound.error())));
  co_return std::expected<void, YoutubeError>{};
}

// Works in two requests, since the key isn't part of the broadcast that is created: first the
// broadcast, then its binding. The id is answered only when both succeed.
async::Task<std::expected<std::string, YoutubeError>> create_broadcast(Api& api, std::string title,
                                                                     std::optional<std::string> description,
                                                                     std::string stream_id, Privacy privacy) {
  // The start is set to the present moment, which also puts the broadcast well inside the window
  // in which later calls look for upcoming ones.
  json::Value snippet = {{"title", std::string(base::take_chars(title, kTitleChars))},
                         {"scheduledStartTime", format_utc_timestamp(base::now_unix_ms())}};
  if (description) snippet["description"] = std::move(*description);
  json::Value body = {{"snippet", std::move(snippet)},
                      {"status", {{"privacyStatus", privacy_text(privacy)}, {"selfDeclaredMadeForKids", false}}},
                      {"contentDetails",
                       {{"enableAutoStart", true},
                        {"enableAutoStop", true},
                        {"monitorStream", {{"enableMonitorStream", false}}}}}};
  auto making = api.send_api_request("POST", "/liveBroadcasts", {{"part", "id,snippet,status,contentDetails"}},
                                     std::move(body));
  auto made = co_await std::move(making);
  if (!made) co_return std::unexpected(youtube_error_with_context("couldn't create a live broadcast", std::move(made.error())));
  // Without an id the broadcast can be neither bound nor remembered, so such an answer is an error
  // even though the request succeeded.
  auto id = made->is_object() ? connector::filled_text_at(*made, "/id") : std::nullopt;
  if (!id) co_return std::unexpected(YoutubeError::Unexpected{"YouTube created a broadcast without an id"});
  // The id is copied into the call because it is still needed as the result.
  auto binding = bind_broadcast(api, *id, std::move(stream_id));
  if (auto bound = co_await std::move(binding); !bound) co_return std::unexpected(std::move(bound.error()));
  co_return std::move(*id);
}

async::Task<std::expected<void, YoutubeError>> ensure_auto_start(Api& api, json::Value broadcast) {
  const json::Value* auto_start = connector::find_at(broadcast, "/contentDetails/enableAutoStart");
  // Only an explicit false leads to a change; a missing value, another type or true leaves the
  // broadcast as it is.
  if (auto_start == nullptr || !auto_start->is_boolean() || auto_start->get<bool>()) co_return std::expected<void, YoutubeError>{};
  const auto status = connector::text_at(broadcast, "/status/lifeCycleStatus");
  // A broadcast that is on air, starting or over has no start left to automate.
  if (status == "live" || status == "revoked" || status == "complete" || status == "liveStarting") {
    co_return std::expected<void, YoutubeError>{};
  }
  auto id = connector::filled_text_at(broadcast, "/id");
  if (!id) co_return std::expected<void, YoutubeError>{};

  // The update replaces the whole part, so it starts from the current settings; sending just the
  // two switches would reset the user's other choices.
  json::Value details = broadcast.contains("contentDetails") ? broadcast["contentDetails"] : json::Value::object();
  if (details.is_object()) {
    // YouTube keeps the binding itself; sending it back is refused.
    details.erase("boundStreamId");
    details.erase("boundStreamLastUpdateTimeMs");
    details["enableAutoStart"] = true;
    details["enableAutoStop"] = true;
    // The user's own monitor setting is kept; the default goes in only where there is none.
    if (!details.contains("monitorStream")) details["monitorStream"] = {{"enableMonitorStream", false}};
  }
  json::Value body = {{"id", std::move(*id)}, {"contentDetails", std::move(details)}};
  auto sending = api.send_api_request("PUT", "/liveBroadcasts", {{"part", "contentDetails"}}, std::move(body));
  if (auto sent = co_await std::move(sending); !sent) co_return std::unexpected(std::move(sent.error()));
  base::log_info(kLog, "YouTube: the broadcast now starts with the stream");
  co_return std::expected<void, YoutubeError>{};
}

// On success the list holds at least the main broadcast's id, because one is made when none is
// found or remembered. A caller can therefore cause a new broadcast just by asking what to edit.
async::Task<std::expected<std::vector<std::string>, YoutubeError>> broadcasts_to_edit(Api& api) {
  // Held from the listing until the memo is written, so a second caller waits and then finds the
  // first one's broadcast in the memo.
  auto guard = co_await api.main_memo_lock.lock();
  const std::int64_t now = base::now_unix_ms();
  auto listing = list_streams(api, false);
  auto list = co_await std::move(listing);
  if (!list) co_return std::unexpected(std::move(list.error()));
  merge_recent_stream(api.main_memo, *list, now);
  // Two sets of different width: this narrow one bars streams from being picked as a key, the
  // wider one below decides which broadcasts belong to the vertical picture. A stream that only
  // looks vertical can thus still serve as the last resort.
  const auto vertical = vertical_stream_ids(*list);
  const StreamNames names = api.copy_reserved_names();
  auto choosing = choose_broadcast(api, excluded_stream_ids(*list, names), false);
  auto picks = co_await std::move(choosing);
  if (!picks) co_return std::unexpected(std::move(picks.error()));

  std::vector<std::string> ids;
  if (auto id = picks->main_pick ? connector::filled_text_at(*picks->main_pick, "/id") : std::nullopt) {
    ids.push_back(std::move(*id));
  } else if (api.main_memo.broadcast_id && memo_counts(api.main_memo.broadcast_made_at_ms, now)) {
    ids.push_back(*api.main_memo.broadcast_id);
  } else {
    // There is no broadcast here whose bound stream could be preferred, so the choice rests on the
    // streams alone.
    const auto picked = pick_stream(*list, vertical, std::nullopt, names);
    if (!picked) co_return std::unexpected(YoutubeError::Refused{std::string(kNoStreamKeyText)});
    auto ensuring = ensure_own_key(api, *picked, std::move(*list));
    auto key = co_await std::move(ensuring);
    if (!key) co_return std::unexpected(std::move(key.error()));
    if (key->own_key) base::log_info(kLog, "YouTube: binding new broadcast to Corvalith's own key (variable RTMP)");
    // Uses the stream that `ensure_own_key` answered, which may differ from the one picked above.
    auto making = create_broadcast(api, std::string(kNewBroadcastTitle), std::nullopt, key->stream_id,
                                   api.new_broadcast_privacy());
    auto made = co_await std::move(making);
    if (!made) co_return std::unexpected(std::move(made.error()));
    remember_broadcast(api.main_memo, *made, key->stream_id);
    ids.push_back(std::move(*made));
  }
  // Released before the vertical lock is taken, so this function never holds both and can't
  // deadlock over their order.
  guard.unlock();

  if (auto id = picks->on_excluded ? connector::filled_text_at(*picks->on_excluded, "/id") : std::nullopt) {
    ids.push_back(std::move(*id));
  } else {
    BroadcastMemo vertical_memo;
    {
      // The memo is copied in a short scope, so the lock is free again before the copy is used.
      auto vertical_guard = co_await api.vertical_memo_lock.lock();
      vertical_memo = api.vertical_memo;
    }
    // The clock is read again because the requests above take time, and `now` dates from before
    // them.
    if (vertical_memo.broadcast_id && memo_counts(vertical_memo.broadcast_made_at_ms, base::now_unix_ms())) {
      ids.push_back(std::move(*vertical_memo.broadcast_id));
    }
  }
  co_return ids;
}

// Settles the broadcast first, then the key, then the binding between them, and reads the address
// last. The order matters: whether the broadcast is on air decides if the key may still change.
async::Task<std::expected<connector::IngestTarget, YoutubeError>> prepare_youtube_ingest(Api& api) {
  auto guard = co_await api.main_memo_lock.lock();
  const std::int64_t now = base::now_unix_ms();
  auto listing = list_streams(api, true);
  auto list = co_await std::move(listing);
  if (!list) co_return std::unexpected(std::move(list.error()));
  merge_recent_stream(api.main_memo, *list, now);
  const auto vertical = vertical_stream_ids(*list);
  const StreamNames names = api.copy_reserved_names();
  // Asks for fresh lists, unlike `broadcasts_to_edit`: a stale one could hide that a broadcast has
  // gone live or been bound to another key.
  auto choosing = choose_broadcast(api, excluded_stream_ids(*list, names), true);
  auto picks = co_await std::move(choosing);
  if (!picks) co_return std::unexpected(std::move(picks.error()));
  const std::optional<json::Value>& pick = picks->main_pick;

  // A copy of the memo, taken only while it counts, so the branches below needn't check its age
  // again.
  std::optional<std::pair<std::string, std::string>> remembered;  // broadcast id, stream id
  if (api.main_memo.broadcast_id && memo_counts(api.main_memo.broadcast_made_at_ms, now)) {
    remembered.emplace(*api.main_memo.broadcast_id, api.main_memo.stream_id);
  }
  const bool live = pick && is_on_air(*pick);
  std::optional<std::string> current;
  // A listed broadcast decides alone: if it has no bound stream, `current` stays empty and the
  // remembered stream isn't used in its place.
  if (pick) {
    current = connector::filled_text_at(*pick, "/contentDetails/boundStreamId");
  } else if (remembered) {
    current = remembered->second;
  }

  auto chosen = pick_stream(*list, vertical, current, names);
  if (!chosen) co_return std::unexpected(YoutubeError::Refused{std::string(kNoStreamKeyText)});
  json::Value streams = std::move(*list);
  if (live) {
    // Changing the key of a broadcast on air would cut the viewers off.
    if (stream_unsuitable(streams, *chosen, names)) {
      base::log_warn(kLog, "YouTube: the broadcast is already live on its current key, keeping it");
    }
  } else {
    // This may switch to another stream and change the list. Both results replace the old values,
    // since the lookup at the end must find the new key in the list.
    auto ensuring = ensure_own_key(api, *chosen, std::move(streams));
    auto key = co_await std::move(ensuring);
    if (!key) co_return std::unexpected(std::move(key.error()));
    chosen = std::move(key->stream_id);
    streams = std::move(key->list);
    if (key->own_key) {
      base::log_info(kLog, "YouTube: the stream goes to Corvalith's own key (variable resolution & fps, RTMP)");
    }
  }

  if (pick) {
    // An unbound broadcast has an empty `current`, which differs from any chosen id and so leads
    // to a binding.
    if (current != chosen) {
      // With a live broadcast on "s1" and a pick of "s2", the call is refused here instead of
      // moving the viewers' broadcast to another key.
      if (live) co_return std::unexpected(YoutubeError::Refused{"the live broadcast isn't bound to a usable RTMP stream"});
      auto binding = bind_broadcast(api, connector::text_at(*pick, "/id").value_or(""), *chosen);
      if (auto bound = co_await std::move(binding); !bound) co_return std::unexpected(std::move(bound.error()));
    }
    // A failure is only logged, because the key is already bound and the stream can still be sent.
    // `pick` was read before the binding and may name the old stream, which does no harm since
    // that field is removed before sending.
    auto switching = ensure_auto_start(api, *pick);
    if (auto switched = co_await std::move(switching); !switched) {
      base::log_warn(kLog, "YouTube: couldn't set the broadcast to start with the stream err={}", to_text(switched.error()));
    }
  } else if (remembered) {
    // If the memo holds broadcast "b" on "s1" and "s2" is chosen, "b" is bound to "s2" and
    // remembered with it, which starts its ten minutes anew. With the same stream no request is
    // needed.
    if (remembered->second != *chosen) {
      auto binding = bind_broadcast(api, remembered->first, *chosen);
      if (auto bound = co_await std::move(binding); !bound) co_return std::unexpected(std::move(bound.error()));
      remember_broadcast(api.main_memo, remembered->first, *chosen);
    }
  } else {
    auto making = create_broadcast(api, std::string(kNewBroadcastTitle), std::nullopt, *chosen, api.new_broadcast_privacy());
    auto made = co_await std::move(making);
    if (!made) co_return std::unexpected(std::move(made.error()));
    base::log_info(kLog, "YouTube: made a broadcast for the stream");
    remember_broadcast(api.main_memo, std::move(*made), *chosen);
  }
  // YouTube starts the broadcast itself once the stream arrives (auto start).
  guard.unlock();

  // Points into `streams`, which must stay unchanged until the label has been read.
  const json::Value* stream = stream_with_id(streams, *chosen);
  auto target = stream != nullptr ? parse_ingest(*stream) : std::nullopt;
  if (!target) {
    co_return std::unexpected(
        YoutubeError::Refused{"the broadcast's stream key isn't usable for RTMP; check your stream in YouTube Studio"});
  }
  // The pointer can't be null here, because a missing stream gives no target and has already been
  // refused.
  const std::string label = stream_label(*stream);
  base::log_info(kLog, "YouTube: the stream goes to this key stream_id={} key={}", *chosen, label);
  target->label = label;
  co_return std::move(*target);
}

}  // namespace corvalith::youtube
