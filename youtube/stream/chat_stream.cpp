/*
 * Keeps one live chat's stream running and turns its answers into events on the queue.
 * run_youtube_chat_stream builds a Run, whose loop connects, sends one request and reads answers
 * until the connection ends. An answer's messages go through one_message first and its active poll
 * item through active_poll after them, and both update the tracked poll, which belongs to the
 * caller. When a connection ends, its status leads to a final outcome, a renewed token or a
 * counted drop. The page token outlives the connection, so the next request goes on from there.
 */
#include "youtube/stream/chat_stream.hpp"

#include <set>
#include <span>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "base/time.hpp"
#include "youtube/live_chat_messages.hpp"
#include "youtube/map/chat_message_mapping.hpp"
#include "youtube/stream/live_chat_call.hpp"

namespace corvalith::youtube {

namespace {

constexpr base::LogTarget kLog{"corvalith_youtube::stream"};
// Five drops in a row are waited out, for 1, 2, 4, 8 and 16 s and a bit; the sixth ends the run.
constexpr std::uint32_t kMaxDrops = 5;
constexpr std::int64_t kBackfillSlackMs = 5'000;
// Multiplied by the number of refusals in a row: 600 ms after the first, 1'200 ms after the
// second.
constexpr std::chrono::milliseconds kRenewStep{600};

// Protobuf's varint: seven bits a byte, lowest first, with the high bit set while more follow. 300
// becomes AC 02.
void put_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// A length-delimited field: the tag (field number shifted by three, wire type 2), the length, the
// bytes. Field 100 has the tag 802, written as A2 06.
void put_text(std::string& out, std::uint32_t field, std::string_view text) {
  put_varint(out, (static_cast<std::uint64_t>(field) << 3) | 2);
  put_varint(out, text.size());
  out.append(text);
}

// A header value may hold no control byte but tab.
bool sendable(std::string_view value) {
  for (const char c : value) {
    // Where char is signed, a byte over 127 would be negative and look like a control byte without
    // this cast.
    const auto b = static_cast<unsigned char>(c);
    if ((b < 32 && b != '\t') || b == 127) return false;
  }
  return true;
}

core::Event poll_closing_event(const TrackedPoll& poll) {
  const std::int64_t now = base::now_unix_ms();
  core::Event e;
  e.platform = core::Platform::Youtube;
  // The same id form the mapping gives a poll's own message, so both name the same poll.
  e.source_id = poll.poll_id + "#POLL_EVENT";
  e.occurred_at = now;
  e.received_at = now;
  e.kind = core::EventKind::NativePoll{poll.poll_id, poll.counts, true};
  return e;
}

PollSnapshot snapshot_of(const core::EventKind::NativePoll& p) { return {p.poll_id, p.counts, p.ended}; }

// A message without a readable time counts as old. With a start at 100'000 ms, one published at
// 94'999 is old and one at 95'000 is live.
bool backfilled(const LiveChatMessage& m, std::int64_t started_at_ms) {
  if (!m.snippet || !m.snippet->published_at) return true;
  const auto at = parse_chat_time_ms(*m.snippet->published_at);
  return !at || *at < started_at_ms - kBackfillSlackMs;
}

// What one connection's run decided, or that the stream goes on.
struct Run {
  std::shared_ptr<Api> api;
  std::string chat_id;
  EventSender& events;
  // A reference to the caller's poll, so a poll still open when this run ends can be taken up by
  // the next one.
  std::optional<TrackedPoll>& tracked;
  ChatStreamOptions options;
  std::optional<std::string> page_token;
  std::uint32_t drops = 0;
  std::uint32_t sign_in_retries = 0;
  // Cleared after the first answer and not set again on a reconnect: what comes after a page token
  // is new to this run, however late it arrives.
  bool first_response = true;
  std::int64_t started_at_ms = 0;

  async::Task<bool> send(core::Event e) {
    auto sent = co_await events.send(std::move(e));
    co_return sent.has_value();
  }

  // Closes the tracked poll; false when the queue is gone.
  async::Task<bool> close_tracked() {
    // The poll is taken out before anything else, so it can't be closed twice.
    auto poll = std::exchange(tracked, std::nullopt);
    if (!poll) co_return true;
    auto closing = poll_closing_event(*poll);
    if (!api->store_poll({poll->poll_id, poll->counts, true})) co_return true;
    co_return co_await send(std::move(closing));
  }

  // False when the queue is gone.
  async::Task<bool> one_message(const LiveChatMessage& m, std::set<std::string>& ended_polls) {
    auto event = map_youtube_chat_message(m, base::now_unix_ms());
    if (!event) co_return true;
    if (first_response && backfilled(m, started_at_ms)) event->origin = core::EventOrigin::Backfill;
    auto* poll = std::get_if<core::EventKind::NativePoll>(&event->kind);
    if (poll == nullptr) co_return co_await send(std::move(*event));
    if (event->origin == core::EventOrigin::Backfill) {
      // An old poll message matters only when it ends a poll still thought open, tracked here or
      // stored as not ended. Other polls from the chat's past send nothing, and one that still
      // runs is reported by the active poll item.
      const bool known = (tracked && tracked->poll_id == poll->poll_id) ||
                         [&] {
                           auto s = api->latest_poll(poll->poll_id);
                           return s && !s->ended;
                         }();
      if (!known || !poll->ended) co_return true;
      const bool accepted = api->store_poll(snapshot_of(*poll));
      // Noted even if the store turns the snapshot down, so that active_poll doesn't close the
      // same poll again for this answer.
      ended_polls.insert(poll->poll_id);
      if (tracked && tracked->poll_id == poll->poll_id) tracked.reset();
      if (!accepted) co_return true;
      co_return co_await send(std::move(*event));
    }
    if (!api->store_poll(snapshot_of(*poll))) co_return true;
    if (!poll->ended) {
      // A new count for the same poll must not lose seen_active, or active_poll would no longer
      // close it once YouTube stops reporting it. A different poll starts as not seen.
      const bool seen = tracked && tracked->poll_id == poll->poll_id && tracked->seen_active;
      tracked = TrackedPoll{poll->poll_id, poll->counts, seen};
    } else {
      ended_polls.insert(poll->poll_id);
      if (tracked && tracked->poll_id == poll->poll_id) tracked.reset();
    }
    co_return co_await send(std::move(*event));
  }

  async::Task<bool> active_poll(const std::optional<LiveChatMessage>& item, const std::set<std::string>& ended_polls) {
    if (item) {
      auto event = map_youtube_chat_message(*item, base::now_unix_ms());
      if (!event) co_return true;
      auto* poll = std::get_if<core::EventKind::NativePoll>(&event->kind);
      if (poll == nullptr) co_return co_await send(std::move(*event));
      if (!api->store_poll(snapshot_of(*poll))) co_return true;
      if (poll->ended) {
        tracked.reset();
      } else {
        tracked = TrackedPoll{poll->poll_id, poll->counts, true};
      }
      co_return co_await send(std::move(*event));
    }
    // A missing item means the end only for a poll that was once reported as active. One known
    // just from a chat message may not have been reported yet, and one in ended_polls has had its
    // end already.
    if (tracked && tracked->seen_active && !ended_polls.contains(tracked->poll_id)) co_return co_await close_tracked();
    co_return true;
  }

  // An outcome ends the run; none: read on.
  async::Task<std::optional<ChatStreamEnd>> response(const LiveChatMessageListResponse& r) {
    // One decoded answer proves that the connection and the token work, so both counts start over.
    drops = 0;
    sign_in_retries = 0;
    // An answer without a token keeps the last one; clearing it would make a reconnect start
    // without its place in the chat.
    if (r.next_page_token && !r.next_page_token->empty()) page_token = r.next_page_token;
    std::set<std::string> ended_polls;
    for (const auto& m : r.items) {
      if (!co_await one_message(m, ended_polls)) co_return chat_stream_end::Lost{"the engine stopped"};
    }
    // This has to follow the messages, since they fill ended_polls.
    if (!co_await active_poll(r.active_poll_item, ended_polls)) co_return chat_stream_end::Lost{"the engine stopped"};
    first_response = false;
    // No later answer will report the poll, so it is closed now. Whether the queue took that event
    // doesn't matter, as the run ends either way.
    if (r.offline_at && !r.offline_at->empty()) {
      (void)co_await close_tracked();
      co_return chat_stream_end::ChatEnded{};
    }
    co_return std::nullopt;
  }

  // A drop: a pause, or the end after too many in a row.
  async::Task<std::optional<ChatStreamEnd>> drop() {
    ++drops;
    if (drops > kMaxDrops) co_return chat_stream_end::Lost{"the chat stream keeps dropping"};
    co_await options.wait(chat_drop_wait(drops, base::now_unix_ms()));
    co_return std::nullopt;
  }

  // A refused token: renewed twice, then the end. None: go on.
  async::Task<std::optional<ChatStreamEnd>> renew(const std::string& refused) {
    ++sign_in_retries;
    // The third refusal without a decoded answer in between ends the run before another renewal.
    if (sign_in_retries >= 3) co_return chat_stream_end::SignInNeeded{};
    auto renewed = co_await api->refresh_after_rejection(refused);
    if (!renewed) {
      if (std::holds_alternative<YoutubeError::SignInNeeded>(renewed.error())) co_return chat_stream_end::SignInNeeded{};
      co_return chat_stream_end::Lost{to_text(renewed.error())};
    }
    co_return std::nullopt;
  }

  async::Task<ChatStreamEnd> run() {
    for (;;) {
      auto connecting = LiveChatCall::connect(api->endpoints().grpc_url, api->http().options().ca_bundle);
      auto call = co_await std::move(connecting);
      if (!call) co_return chat_stream_end::Lost{call.error()};
      // Asked for on each connection, so a token renewed since the last one is picked up.
      auto token = co_await api->current_access_token();
      if (!token) {
        if (std::holds_alternative<YoutubeError::SignInNeeded>(token.error())) co_return chat_stream_end::SignInNeeded{};
        co_return chat_stream_end::Lost{to_text(token.error())};
      }
      std::optional<std::string> authorization = "Bearer " + *token;
      // A token that can't stand in a header is left out, and the call starts without
      // authorization.
      if (!sendable(*authorization)) authorization.reset();
      started_at_ms = base::now_unix_ms();
      std::string request = encode_chat_stream_request(chat_id, page_token);
      co_await call->start(std::move(request), std::move(authorization));

      bool opened = false;  // a message came on this connection
      std::optional<ChatStreamEnd> outcome;
      bool dropped = false;
      for (;;) {
        auto bytes = co_await call->read();
        // No bytes means the stream is over; finish() then tells why.
        if (!bytes) break;
        opened = true;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
        auto decoded = decode_live_chat_response(std::span(data, bytes->size()));
        if (!decoded) {
          base::log_debug(kLog, "YouTube stream dropped message={}", to_text(decoded.error()));
          // An answer that can't be decoded counts as a drop, and the connection is left without
          // asking for its status.
          dropped = true;
          break;
        }
        outcome = co_await response(*decoded);
        if (outcome) co_return std::move(*outcome);
      }
      if (!dropped) {
        const CallStatus status = co_await call->finish();
        if (status.code == kGrpcResourceExhausted) co_return classify_exhausted_status(status.message);
        if (status.code == kGrpcUnauthenticated) {
          outcome = co_await renew(*token);
          if (outcome) co_return std::move(*outcome);
          // A refusal before the first message waits briefly and connects again without counting
          // as a drop. After a message it goes on to drop() with the renewed token.
          if (!opened) {
            co_await options.wait(kRenewStep * sign_in_retries);
            continue;
          }
        } else if (!opened && status.code != 0) {
          // Refused before a message came, these two codes mean that there is no live chat to
          // follow. Other codes at that point end the run as lost, without a retry.
          if (status.code == kGrpcNotFound || status.code == kGrpcFailedPrecondition) {
            co_return chat_stream_end::ChatEnded{};
          }
          co_return chat_stream_end::Lost{status.message};
        } else if (status.code != 0) {
          base::log_debug(kLog, "YouTube stream dropped message={}", status.message);
        }
      }
      // Reached after an undecodable answer, a stream that closed with status 0, a failure after
      // messages had come, or a token renewed at that point.
      outcome = co_await drop();
      if (outcome) co_return std::move(*outcome);
    }
  }
};

}  // namespace

ChatStreamEnd classify_exhausted_status(std::string_view message) {
  const std::string lower = base::ascii_lower(message);
  if (lower.find("quota") != std::string::npos || lower.find("daily") != std::string::npos) {
    return chat_stream_end::QuotaUsedUp{};
  }
  return chat_stream_end::RetryAfter{std::chrono::seconds(5)};
}

std::string encode_chat_stream_request(std::string_view live_chat_id, const std::optional<std::string>& page_token) {
  std::string out;
  put_text(out, 1, live_chat_id);
  // Field 3 as a plain varint, wire type 0: the tag byte is 24.
  put_varint(out, (3u << 3) | 0);
  put_varint(out, 64);  // the size of the author pictures
  if (page_token) put_text(out, 99, *page_token);
  // A repeated field: its tag is written again for each part.
  for (const std::string_view part : {"id", "snippet", "authorDetails"}) put_text(out, 100, part);
  return out;
}

// drops must be at least 1, as the shift is by drops - 1. The third drop at 1'234 ms waits 4'000 +
// 234 = 4'234 ms. A clock before 1970 would give a negative remainder, so it adds nothing.
std::chrono::milliseconds chat_drop_wait(std::uint32_t drops, std::int64_t now_ms) {
  const std::int64_t extra = now_ms < 0 ? 0 : now_ms % 500;
  return std::chrono::milliseconds((1LL << (drops - 1)) * 1000 + extra);
}

async::Task<ChatStreamEnd> run_youtube_chat_stream(std::shared_ptr<Api> api, std::string live_chat_id,
                                                   EventSender& events, std::optional<TrackedPoll>& tracked,
                                                   ChatStreamOptions options) {
  if (!options.wait) options.wait = [](std::chrono::milliseconds d) { return async::sleep_for(d); };
  // The task made from run.run() points back at this object, which stays in the coroutine's frame
  // until that task has finished.
  Run run{std::move(api), std::move(live_chat_id), events, tracked, std::move(options)};
  auto body = run.run();
  co_return co_await std::move(body);
}

}  // namespace corvalith::youtube
