/*
 * Drives one publish connection from its handshake to its close and reports why it ended.
 * run_push_attempt opens the session, picks a hub subscription, fills in the stream facts and
 * sends the header, then races the live loop against a reader of the server's bytes. The reader
 * hands its bytes over through a small queue, so the loop alone touches the session and writes.
 * Hub tags are sorted by their leading bytes into send, gate or drop, and gated ones depend on the
 * keyframe wait and the catch-up state. An empty optional<AttemptEnd> from a step means carry on.
 */
#include "golive/push/push_attempt.hpp"

#include <cstdint>
#include <expected>
#include <limits>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/notify.hpp"
#include "base/async/queue.hpp"
#include "base/saturating.hpp"
#include "golive/flv/tag_time.hpp"
#include "golive/flv/video_tag.hpp"
#include "golive/hub/catch_up.hpp"
#include "golive/push/publish_session.hpp"

namespace corvalith::golive {
namespace {

// Audio this far behind the newest picture waits for the next keyframe too.
constexpr std::uint32_t kAudioBehindMs = 1801;

// What one read of the server gave: bytes, an empty buffer at its end, or an error.
using Inbound = std::expected<Bytes, std::error_code>;

// Reads the server's bytes for the live loop, which alone writes and runs the
// session; after the end it parks until the loop ends.
async::Task<void> read_server(ByteStream& stream, async::QueueSender<Inbound> to_loop) {
  Bytes buffer(kPushReadBuffer);
  for (;;) {
    auto read = stream.read_some(buffer);
    auto n = co_await std::move(read);
    const bool last = !n || *n == 0;
    // Copies just the n bytes read, since the next read overwrites the buffer while this item may
    // still wait in the queue. The end of the stream travels as an empty item, the last one sent.
    Inbound item = n ? Inbound(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n)))
                     : Inbound(std::unexpected(n.error()));
    auto send = to_loop.send(std::move(item));
    auto sent = co_await std::move(send);
    if (!sent || last) break;
  }
  // Nothing notifies this local object, so the task stays here until the race in run_push_attempt
  // is over. If it returned, the reader could win that race before the loop handled the last item,
  // and std::get<0> on the result would throw.
  async::Notify never;
  co_await never.wait();
}

// The sum stops at the top of its range instead of wrapping round to a small count.
void count_dropped(StatusWriter& status, std::uint64_t n) {
  status.modify([n](DestinationStatus& s) { s.dropped = base::add_saturating(s.dropped, n); });
}

// Starts from the facts already known, so a codec or size that the tag doesn't change keeps its
// value when all three are written back.
void note_video_header(SentStreamFacts& facts, ByteView tag) {
  VideoDescription seen{facts.video_codec, facts.width, facts.height};
  note_flv_video_codec(seen, tag);
  facts.video_codec = seen.codec;
  facts.width = seen.width;
  facts.height = seen.height;
}

SessionOutcome as_outcome(rtmp::OutboundPacket packet) { return SessionOutcome(rtmp::ClientResult(std::move(packet))); }

// Send passes by the keyframe wait and the catch-up drop, Gate is subject to both, and Drop leaves
// out an extra track the destination doesn't take.
enum class Route : std::uint8_t { Send, Gate, Drop };

struct VideoRoute {
  Route route = Route::Gate;
  std::uint8_t track = 0;
  bool keyframe = false;
};

VideoRoute route_video(ByteView p, bool keyframe, bool extra_tracks, SentStreamFacts& facts) {
  // In an enhanced FLV tag the top bit marks the extended form and the low four bits give the
  // packet type, 6 being multitrack. A second byte below 0x10 means a single track, numbered by
  // byte 6. For 0x96 0x01 with byte 6 at 2, 0x96 & 0x8F is 0x86, so this is track 2, and 0x96 &
  // 0x70 is 0x10, so it is a keyframe. With 0x00 as second byte it is that track's header.
  if (p.size() >= 7 && (p[0] & 0x8F) == 0x86 && p[1] < 0x10 && p[6] != 0) {
    if (!extra_tracks) return {Route::Drop};
    if (p[1] == 0) return {Route::Send};
    return {Route::Gate, p[6], (p[0] & 0x70) == 0x10};
  }
  // Codec headers go out even before the first keyframe, because a decoder can't read the pictures
  // without them. 0x90 is an enhanced one (packet type 0) and 0x17 0x00 an older one (codec 7,
  // second byte 0), while 0x17 0x01 is a picture and goes to the gate.
  const bool enhanced_header = !p.empty() && (p[0] & 0x80) != 0 && (p[0] & 0x0F) == 0;
  const bool legacy_header =
      p.size() >= 2 && (p[0] & 0x80) == 0 && ((p[0] & 0x0F) == 7 || (p[0] & 0x0F) == 12) && p[1] == 0;
  if (enhanced_header || legacy_header) {
    note_video_header(facts, p);
    return {Route::Send};
  }
  return {Route::Gate, 0, keyframe};
}

// The same sorting for sound: 0x95 opens a multitrack tag, 0x90 an enhanced header, and 0xAF 0x00
// an AAC header, as 0xAF >> 4 is 10. 0xAF 0x01 is sound itself and is gated, as is a tag too short
// for these tests.
Route route_audio(ByteView p, bool extra_tracks) {
  if (p.size() >= 7 && p[0] == 0x95 && p[1] < 0x10 && p[6] != 0) {
    if (!extra_tracks) return Route::Drop;
    return p[1] == 0 ? Route::Send : Route::Gate;
  }
  if (!p.empty() && (p[0] >> 4) == 9 && (p[0] & 0x0F) == 0) return Route::Send;
  if (p.size() >= 2 && (p[0] >> 4) == 10 && p[1] == 0) return Route::Send;
  return Route::Gate;
}

// Whether audio at `ts` waits while the video jumps to a newer keyframe.
bool drop_audio_while_jumping(CatchUpState& drop, const PublishedTimes& hub, std::uint32_t ts) {
  // Audio before the jump's target is dropped. Past it, the target moves on when this audio trails
  // the newest picture too far and a newer keyframe lies ahead of it. With the target at 4000,
  // audio at 5000, the keyframe at 6000 and the newest picture at 7000, the audio trails by 2000,
  // so the target becomes 6000 and audio before that goes too. With the keyframe at 4500 the audio
  // would pass.
  if (ahead_by(drop.target_ts, ts, 1)) return true;
  if (!hub.last_video_ts || !hub.last_keyframe_ts) return false;
  const std::uint32_t newest = *hub.last_video_ts, keyframe = *hub.last_keyframe_ts;
  if (keyframe == drop.target_ts || !ahead_by(newest, ts, kAudioBehindMs) || !ahead_by(keyframe, ts, 1)) return false;
  drop.target_ts = keyframe;
  return true;
}

// Keeps what sending needs between messages: the time base, the keyframe wait, the catch-up state
// and the rate meter. It refers to locals of run_push_attempt, so it must not outlive that
// coroutine.
class LiveLoop {
 public:
  LiveLoop(PushAttempt& a, PushConnection& c, HubSubscription& sub, SendMeter meter)
      : a_(a), c_(c), sub_(sub), meter_(meter) {}

  // Sends the header; the attempt's end when it did not all go out.
  async::Task<std::optional<AttemptEnd>> send_header() {
    // Header parts go through send_raw with time 0 and not through send_tag, so they leave base_
    // unset and the first live tag still decides where time starts. The first part that fails ends
    // the sequence.
    if (sub_.metadata) {
      auto send = send_raw(as_outcome(c_.session.publish_metadata(*sub_.metadata)));
      auto sent = co_await std::move(send);
      if (sent) co_return sent;
    }
    if (sub_.video_header) {
      auto send = send_raw(as_outcome(c_.session.publish_video(0, *sub_.video_header)));
      auto sent = co_await std::move(send);
      if (sent) co_return sent;
    }
    if (sub_.audio_header) {
      auto send = send_raw(as_outcome(c_.session.publish_audio(0, *sub_.audio_header)));
      auto sent = co_await std::move(send);
      if (sent) co_return sent;
    }
    if (a_.extra_video_tracks) {
      for (const auto& [track, header] : sub_.video_track_headers) {
        auto send = send_raw(as_outcome(c_.session.publish_video(0, *header)));
        auto sent = co_await std::move(send);
        if (sent) co_return sent;
      }
    }
    if (a_.extra_audio_tracks) {
      for (const auto& [track, header] : sub_.audio_track_headers) {
        auto send = send_raw(as_outcome(c_.session.publish_audio(0, *header)));
        auto sent = co_await std::move(send);
        if (sent) co_return sent;
      }
    }
    co_return std::nullopt;
  }

  // Handles one server item or one hub message per turn, waiting for its writes before taking the
  // next, so packets leave in the order the session made them.
  async::Task<AttemptEnd> run(async::QueueReceiver<Inbound>& inbox) {
    for (;;) {
      std::optional<AttemptEnd> end;
      bool refresh = true;
      if (inbox.size() > 0) {
        // Server bytes first when they wait, so a busy hub never starves them.
        auto take = inbox.recv();
        auto item = co_await std::move(take);
        auto handle = on_server(std::move(item));
        end = co_await std::move(handle);
      } else {
        auto hub_or_server = async::first_of(sub_.ring.recv(), inbox.recv());
        // The stop flag is part of the wait itself, so a stop also ends an attempt that is idle
        // because neither the hub nor the server has anything.
        auto race = async::first_of(wait_for_stop(a_.stop), std::move(hub_or_server));
        auto woke = co_await std::move(race);
        if (woke.index() == 0) co_return attempt_end::Stopped{};
        auto& got = std::get<1>(woke);
        if (got.index() == 1) {
          auto handle = on_server(std::move(std::get<1>(got)));
          end = co_await std::move(handle);
        } else {
          auto& message = std::get<0>(got);
          if (!message) {
            if (const auto* lag = std::get_if<async::Lagged>(&message.error())) {
              on_lag(lag->skipped);
              refresh = false;
            } else {
              co_return attempt_end::StreamEnded{};
            }
          } else {
            // The message stays in `woke` until this await is done, which keeps the tag views
            // taken in on_message valid during the send.
            auto handle = on_message(**message);
            end = co_await std::move(handle);
          }
        }
      }
      if (end) co_return std::move(*end);
      // Relaxed order is enough, as the counter is read as a plain number and no other data
      // depends on it.
      if (refresh) refresh_destination_stats(a_.status, meter_, c_.sent_counter->load(std::memory_order_relaxed));
    }
  }

 private:
  async::Task<std::optional<AttemptEnd>> send_raw(SessionOutcome outcome) {
    // stop_or_refresh looks at the flag only after a change, so a flag that is already true has to
    // be caught here, before anything is written.
    if (a_.stop.get()) co_return AttemptEnd(attempt_end::Stopped{});
    auto send = send_with_stats(c_, std::move(outcome), a_.stop, a_.status, meter_);
    auto sent = co_await std::move(send);
    // This Stopped is the send's own result type, turned here into the attempt's type of the same
    // name.
    if (std::holds_alternative<Stopped>(sent)) co_return AttemptEnd(attempt_end::Stopped{});
    if (auto* e = std::get_if<PushError>(&sent)) co_return AttemptEnd(std::move(*e));
    co_return std::nullopt;
  }

  // A tag of the live stream, its time rebased to the first one sent.
  async::Task<std::optional<AttemptEnd>> send_tag(bool video, std::uint32_t ts, ByteView tag) {
    if (!base_) base_ = ts;
    // Unsigned subtraction also holds across the 32-bit wrap: with a base of 4294967290 and a tag
    // at 10, the result is 16.
    const std::uint32_t rebased = ts - *base_;
    auto packet = video ? c_.session.publish_video(rebased, tag) : c_.session.publish_audio(rebased, tag);
    auto send = send_raw(as_outcome(std::move(packet)));
    co_return co_await std::move(send);
  }

  async::Task<std::optional<AttemptEnd>> on_message(const HubMessage& message) {
    if (const auto* v = std::get_if<hub_message::Video>(&message)) {
      // A missing tag becomes an empty view, which fails the size checks in the routing and ends
      // up at the gate.
      const ByteView p = v->tag ? ByteView(*v->tag) : ByteView();
      const VideoRoute r = route_video(p, v->keyframe, a_.extra_video_tracks, a_.facts);
      if (r.route == Route::Send) {
        auto send = send_tag(true, v->ts_ms, p);
        co_return co_await std::move(send);
      }
      if (r.route == Route::Drop) co_return std::nullopt;
      // Pictures before the first keyframe can't be decoded by someone joining there, so they are
      // left out without counting as dropped. The keyframe that sets started_ is sent at once,
      // without asking the catch-up filter.
      if (!started_) {
        started_ = r.keyframe;
        if (!r.keyframe) co_return std::nullopt;
        {
          auto send = send_tag(true, v->ts_ms, p);
          co_return co_await std::move(send);
        }
      }
      // The filter weighs how many messages still wait in the ring against the hub's latest times,
      // and may change drop_, which the audio branch below reads.
      const CatchUpTag tag{r.track, r.keyframe, v->ts_ms, sub_.ring.pending()};
      if (catch_up_filter(drop_, a_.hub.published_times(), tag)) {
        count_dropped(a_.status, 1);
        co_return std::nullopt;
      }
      {
        auto send = send_tag(true, v->ts_ms, p);
        co_return co_await std::move(send);
      }
    }
    if (const auto* s = std::get_if<hub_message::Audio>(&message)) {
      const ByteView p = s->tag ? ByteView(*s->tag) : ByteView();
      const Route r = route_audio(p, a_.extra_audio_tracks);
      if (r == Route::Drop) co_return std::nullopt;
      // Sound waits for the first keyframe too, so the stream doesn't open with audio and no
      // picture. Later it is held back only while the video is jumping.
      if (r == Route::Gate) {
        if (!started_) co_return std::nullopt;
        if (drop_.jumping && drop_audio_while_jumping(drop_, a_.hub.published_times(), s->ts_ms)) {
          count_dropped(a_.status, 1);
          co_return std::nullopt;
        }
      }
      auto send = send_tag(false, s->ts_ms, p);
      co_return co_await std::move(send);
    }
    if (const auto* m = std::get_if<hub_message::Metadata>(&message)) {
      if (!m->record) co_return std::nullopt;
      note_metadata_facts(a_.facts, *m->record);
      auto send = send_raw(as_outcome(c_.session.publish_metadata(*m->record)));
      co_return co_await std::move(send);
    }
    // What is neither video, audio nor metadata marks the end of the stream.
    co_return AttemptEnd(attempt_end::StreamEnded{});
  }

  async::Task<std::optional<AttemptEnd>> on_server(std::optional<Inbound> item) {
    // A closed queue and a failed read both count as a broken connection, while an empty buffer
    // means the server closed it in an orderly way.
    if (!item || !*item) co_return AttemptEnd(PushError{PushErrorKind::Broke, c_.label, {}});
    if ((*item)->empty()) co_return AttemptEnd(PushError{PushErrorKind::Closed, c_.label, {}});
    auto results = c_.session.handle_input(**item);
    if (!results) co_return AttemptEnd(session_error(c_));
    auto send = send_session_results(c_, std::move(*results));
    auto sent = co_await std::move(send);
    if (!sent) co_return AttemptEnd(std::move(sent.error()));
    co_return std::nullopt;
  }

  void on_lag(std::uint64_t skipped) {
    count_dropped(a_.status, skipped);
    // Later pictures may build on ones lost in the gap, so skip is set for the catch-up filter.
    // Clearing jumping lets audio through again meanwhile. Before the start none of this is
    // needed, as the keyframe wait still applies.
    if (started_) {
      drop_.skip.set();
      drop_.jumping = false;
    }
  }

  PushAttempt& a_;
  PushConnection& c_;
  HubSubscription& sub_;
  SendMeter meter_;
  std::optional<std::uint32_t> base_;
  bool started_ = false;
  CatchUpState drop_;
};

}  // namespace

void note_metadata_facts(SentStreamFacts& facts, const StreamMetadata& m) {
  // Converting a double outside the range of uint32_t is undefined in C++, so the range is tested
  // first. 1920.5 gives 1920, while -1, NaN and 4294967296 give 0.
  const auto whole = [](double v) { return v > 0 && v < 4294967296.0 ? static_cast<std::uint32_t>(v) : 0U; };
  if (m.width) facts.width = whole(*m.width);
  if (m.height) facts.height = whole(*m.height);
  if (m.frame_rate) facts.frame_rate = static_cast<float>(*m.frame_rate);
  if (m.video_data_rate) facts.declared_kbps = whole(*m.video_data_rate);
  // A codec read from the video header outranks this number, and ids other than 7 and 12 leave it
  // unknown.
  if (!facts.video_codec && m.video_codec_id) {
    if (*m.video_codec_id == 7) facts.video_codec = VideoCodec::H264;
    if (*m.video_codec_id == 12) facts.video_codec = VideoCodec::Hevc;
  }
}

// Call it after the metadata and the video header have been noted, since sizes, frame rate and
// codec are filled in only where those left a gap.
void complete_facts_from_hub(SentStreamFacts& facts, const StreamStats& hub) {
  if (hub.keyframe_interval_ms) facts.keyframe_interval_ms = hub.keyframe_interval_ms;
  if (!facts.width) facts.width = hub.width;
  if (!facts.height) facts.height = hub.height;
  if (!facts.frame_rate && hub.fps) facts.frame_rate = static_cast<float>(*hub.fps);
  if (!facts.video_codec) facts.video_codec = hub.video_codec;
  if (hub.kbps != 0) facts.kbps = hub.kbps;
}

async::Task<AttemptEnd> run_push_attempt(PushAttempt a) {
  auto open = open_rtmp_publish(a.target, a.stream_key, a.network, a.stop);
  auto opened = co_await std::move(open);
  if (std::holds_alternative<PublishStopped>(opened)) co_return attempt_end::Stopped{};
  if (auto* e = std::get_if<PushError>(&opened)) co_return std::move(*e);
  PushConnection c = std::move(std::get<PushConnection>(opened));

  std::optional<std::string> via;
  if (a.network) via = a.network->name;
  a.status.modify([&via](DestinationStatus& s) { s.via = via; });

  // A head start from another generation belongs to a different stream, so it is passed over for a
  // new subscription.
  const bool ahead = a.head_start && hub_subscription_carries(*a.head_start, a.generation);
  HubSubscription sub = ahead ? std::move(*a.head_start) : subscribe_hub(a.hub);
  if (sub.metadata) note_metadata_facts(a.facts, *sub.metadata);
  // Comes after the metadata so that sizes found in the codec header replace the declared ones.
  if (sub.video_header) note_video_header(a.facts, *sub.video_header);
  complete_facts_from_hub(a.facts, hub_stream_report(a.hub).stats);
  // Opening the connection takes time, and the hub may have moved on to another stream meanwhile.
  // The attempt then ends before any media is sent.
  if (!hub_subscription_carries(sub, a.generation)) {
    auto close = close_push_stream(std::move(c.stream));
    co_await std::move(close);
    co_return attempt_end::StreamEnded{};
  }

  // The meter starts from the bytes already counted, so the handshake doesn't inflate the first
  // rate.
  LiveLoop loop(a, c, sub, SendMeter{std::chrono::steady_clock::now(), c.sent_counter->load()});
  auto header = loop.send_header();
  std::optional<AttemptEnd> early = co_await std::move(header);
  AttemptEnd end = attempt_end::StreamEnded{};
  if (early) {
    end = std::move(*early);
  } else {
    // Recorded before the state is published: whoever sees Live also sees since when.
    a.live_since = std::chrono::steady_clock::now();
    update_destination_status(a.status, destination_state::Live{});
    auto [to_loop, inbox] = async::bounded_queue<Inbound>(4);
    // At most four reads wait in the queue, so a server that sends faster than the loop handles
    // can't grow memory without limit.
    auto race = async::first_of(loop.run(inbox), read_server(*c.stream, std::move(to_loop)));
    auto ended = co_await std::move(race);
    end = std::move(std::get<0>(ended));
  }
  // After a PushError the orderly close is left out, since waiting on a failed connection would
  // only delay the result.
  if (!std::holds_alternative<PushError>(end)) {
    auto close = close_push_stream(std::move(c.stream));
    co_await std::move(close);
  }
  co_return end;
}

}  // namespace corvalith::golive
