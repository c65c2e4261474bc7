/*
 * Runs a connected WHIP session's media: forwards the stream's video and sound from the hub to the
 * WebRTC session and moves datagrams between session and socket. Pumps put datagrams and hub
 * messages into one queue; Sender::loop() first empties the session's output, then checks the time
 * limits, then takes one input or lets the timer tick. The session is touched from that loop and
 * not from the pumps. An optional lower hub feeds a second simulcast layer, whose loss doesn't end
 * the run. The DirectOutcome tells why the run stopped.
 */
#include "golive/whip/whip_media.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "base/async/first_of.hpp"
#include "base/async/queue.hpp"
#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "golive/flv/video_config.hpp"
#include "golive/whip/sound_transcoder.hpp"

namespace corvalith::golive {
namespace {

using namespace std::chrono_literals;
using Clock = WebRtcClock;

constexpr base::LogTarget kTarget{"corvalith::golive::whip"};
// Caps each wait, so the connect, disconnect and status checks still run when the session's own
// deadline is far off.
constexpr auto kLongestWait = 50ms;
constexpr std::size_t kDatagramBuffer = 2048;
constexpr std::size_t kInputQueue = 256;

constexpr std::string_view kVideoCantGo = "The stream's video can't go over WebRTC.";
constexpr std::string_view kBFrames = "WebRTC can't carry B-frames: turn them off in the Studio's video settings to send by WHIP.";

struct Datagram {
  SocketAddress from;
  Bytes data;
};

using HubNext = std::expected<std::shared_ptr<const HubMessage>, async::BroadcastError>;
// Same content as FromLower; the separate types let the variant tell which hub a message came
// from.
struct FromMain {
  HubNext next;
};
struct FromLower {
  HubNext next;
};
// Everything the run waits for comes through one queue, so each pass waits on
// one receive and the time to the session's next deadline.
using Input = std::variant<Datagram, FromMain, FromLower>;

// Never finishes, so a task that awaits it can't win a first_of.
async::Task<void> forever() {
  for (;;) co_await async::sleep_for(std::chrono::hours(24));
}

LinkError refused(std::string text) { return LinkError{LinkErrorKind::Refused, std::move(text)}; }

std::string hevc_refused(std::string_view host) {
  return fmt::format("{} doesn't take HEVC over WebRTC: pick an H.264 encoder in the Studio's video settings.", host);
}

// The difference of two stream times in ms; 0 when `ts` is behind `base`.
std::uint32_t since(std::uint32_t ts, std::uint32_t base) {
  // Unsigned subtraction survives the 32-bit wrap: ts 5 with base 0xFFFFFFFB gives 10. A ts of 90
  // with base 100 gives 0xFFFFFFF6, which the next line takes as behind and makes 0.
  const std::uint32_t d = ts - base;
  return d > 0x7FFFFFFEU ? 0 : d;
}

// Reads the media socket for the whole run; a receive error is skipped.
async::Task<void> pump_datagrams(UdpSocket& socket, async::QueueSender<Input> tx) {
  Bytes buffer(kDatagramBuffer);
  for (;;) {
    auto receive = socket.receive_from(buffer);
    auto got = co_await std::move(receive);
    if (!got) continue;
    // Copied out, because the buffer is used again for the next datagram while this one waits in
    // the queue.
    Datagram d{got->second, Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got->first))};
    auto send = tx.send(Input(std::move(d)));
    // A failed send means nobody receives from the queue any more.
    if (!co_await std::move(send)) co_return;
  }
}

// Hands a hub's messages on, its lags and its end included; after the end it only waits.
async::Task<void> pump_ring(async::BroadcastReceiver<HubMessage>* ring, bool lower, async::QueueSender<Input> tx) {
  // A null ring skips the loop, so a run without a lower hub goes straight to waiting.
  for (; ring != nullptr;) {
    auto next = ring->recv();
    auto got = co_await std::move(next);
    // Has to be read before `got` is moved into the queue below.
    const bool closed = !got && std::holds_alternative<async::Closed>(got.error());
    auto send = tx.send(lower ? Input(FromLower{std::move(got)}) : Input(FromMain{std::move(got)}));
    if (!co_await std::move(send) || closed) break;
  }
  // Returning would finish the first_of in run() and with it the whole run, even if just the lower
  // hub had closed.
  co_await forever();
}

// An empty entry means the session didn't negotiate that codec, and nothing is sent in it.
struct Payloads {
  std::optional<std::uint8_t> h264, hevc, opus;
};

// Serves one run. It keeps a reference to the WhipMedia, which must outlive it, and the pumps hold
// pointers to its rings, so it must stay in place while they run.
class Sender {
 public:
  explicit Sender(WhipMedia& m) : m_(m) {}

  async::Task<DirectOutcome> run() {
    HubSubscription sub = subscribe_hub(m_.hub);
    // If the hub is inactive or already carries another generation, the stream this session was
    // set up for is over.
    if (!sub.active || sub.generation != m_.generation) co_return DirectEnded{};
    main_ = std::move(sub.ring);
    if (m_.lower != nullptr) {
      HubSubscription low = subscribe_hub(*m_.lower);
      // An unreadable header here just leaves the lower layer without a config, whereas the main
      // stream's ends the run below.
      if (low.video_header) lower_config_ = parse_video_config(*low.video_header);
      lower_ = std::move(low.ring);
      lower_on_ = true;
    }
    if (sub.video_header) {
      config_ = parse_video_config(*sub.video_header);
      if (!config_) co_return refused(std::string(kVideoCantGo));
    }
    // Byte 1 at zero marks an AAC sequence header; the AudioSpecificConfig starts at byte 2.
    if (sub.audio_header && sub.audio_header->size() >= 2 && (*sub.audio_header)[1] == 0) {
      auto made = new_sound_transcoder(ByteView(*sub.audio_header).subspan(2), kWhipSoundKbps);
      if (!made) co_return std::move(made.error());
      sound_.emplace(std::move(*made));
    }
    pt_.h264 = negotiated_payload_type(m_.session, m_.video_mid, WebRtcCodec::H264);
    pt_.hevc = negotiated_payload_type(m_.session, m_.video_mid, WebRtcCodec::H265);
    pt_.opus = negotiated_payload_type(m_.session, m_.audio_mid, WebRtcCodec::Opus);
    // One usable codec is enough to go on: sound alone can be sent, or video alone.
    if (!pt_.h264 && !pt_.hevc && !pt_.opus) {
      co_return refused(fmt::format("{} takes neither H.264, HEVC nor Opus.", m_.host));
    }
    if (config_ && config_->hevc && !pt_.hevc) co_return refused(hevc_refused(m_.host));

    auto [tx, rx] = async::bounded_queue<Input>(kInputQueue);
    inputs_ = std::move(rx);
    // The pumps take the addresses of main_ and lower_, so both must be filled in before this.
    auto pumps = async::first_of(pump_datagrams(m_.socket, tx),
                                 async::first_of(pump_ring(&main_, false, tx), pump_ring(lower_on_ ? &lower_ : nullptr, true, tx)));
    // The pumps have copies of the sender; giving this one up leaves theirs as the only ones, so
    // the queue doesn't stay open on its account.
    tx = async::QueueSender<Input>();
    auto race = async::first_of(std::move(pumps), loop());
    auto got = co_await std::move(race);
    if (got.index() == 0) co_return DirectEnded{};  // the pumps never end first
    co_return std::move(std::get<1>(got));
  }

 private:
  async::Task<DirectOutcome> loop() {
    for (;;) {
      // Everything the session has to say, up to its next deadline.
      Clock::time_point deadline;
      // Each input can make the session produce more output, so it is polled until it answers with
      // a timeout before the next wait.
      for (;;) {
        auto out = m_.session.poll_output();
        if (!out) co_return refused(std::move(out.error()));
        if (auto* t = std::get_if<WebRtcTransmit>(&*out)) {
          // Counted before sending, so the figures include datagrams the socket failed to take;
          // such a failure doesn't end the run.
          bytes_since_mark_ += t->data.size();
          auto send = m_.socket.send_to(t->data, t->to);
          (void)co_await std::move(send);
          continue;
        }
        if (auto* e = std::get_if<WebRtcEvent>(&*out)) {
          on_event(*e);
          continue;
        }
        deadline = std::get<WebRtcTimeout>(*out).at;
        break;
      }
      const auto now = Clock::now();
      // Applies only until the first connection; after that disconnected_at_ guards the run.
      if (!connected_ && now - start_ > kWhipConnectLimit) co_return LinkError{LinkErrorKind::TimedOut, m_.host};
      if (disconnected_at_ && now - *disconnected_at_ > kWhipDisconnectLimit) {
        co_return LinkError{LinkErrorKind::Broken, m_.host};
      }
      if (now - mark_ >= 1s) {
        const std::uint64_t bytes = bytes_since_mark_;
        m_.status.modify([&](DestinationStatus& s) {
          // Bytes over about one second, as kbit/s: times 8 over 1000 is a division by 125, so
          // 250000 bytes show as 2000.
          s.kbps = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes / 125, UINT32_MAX));
          s.sent_bytes += bytes;
        });
        mark_ = now;
        bytes_since_mark_ = 0;
      }
      // A deadline already past gives a wait of zero, one 3 s away gives 50 ms.
      const auto wait = std::clamp<Clock::duration>(deadline - now, Clock::duration::zero(), kLongestWait);

      auto next = async::with_timeout(inputs_.recv(), wait);
      auto got = co_await std::move(next);
      std::optional<DirectOutcome> end;
      // No input in time: the session gets its clock tick, and what that produces goes out on the
      // next pass.
      if (!got) {
        auto ticked = m_.session.handle_timeout(Clock::now());
        if (!ticked) co_return refused(std::move(ticked.error()));
      } else if (!*got) {
        co_return DirectEnded{};
      } else if (auto* d = std::get_if<Datagram>(&**got)) {
        auto fed = m_.session.handle_datagram(d->from, m_.local, Clock::now(), d->data);
        // A datagram the session can't classify is ignored, as other traffic may reach the socket;
        // any other error ends the run.
        if (!fed && !fed.error().unclassified) co_return refused(std::move(fed.error().text));
      } else if (auto* main = std::get_if<FromMain>(&**got)) {
        end = on_main(main->next);
      } else if (lower_on_) {
        on_lower(std::get<FromLower>(**got).next);
      }
      if (end) co_return std::move(*end);
    }
  }

  void on_event(const WebRtcEvent& e) {
    if (const auto* ice = std::get_if<webrtc_event::IceState>(&e)) {
      if (ice->state == IceConnection::Connected) {
        connected_ = true;
        disconnected_at_.reset();
        // Keeps the time of the first loss, so repeated Disconnected events don't push the limit
        // back; a new connection clears it.
        update_destination_status(m_.status, destination_state::Live{});
      } else if (ice->state == IceConnection::Disconnected && !disconnected_at_) {
        disconnected_at_ = Clock::now();
      }
      return;
    }
    // std::get throws for any other kind of event, so a new kind needs its own branch before this.
    const auto& stats = std::get<webrtc_event::EgressStats>(e);
    if (stats.mid != m_.video_mid) return;
    // The session's counts are totals, the status wants the change. Taking the smaller value first
    // gives 0 instead of a wrap if a total ever falls.
    const std::uint64_t packets = stats.packets - std::min(stats.packets, packets_);
    const std::uint64_t nacks = stats.nacks - std::min(stats.nacks, nacks_);
    packets_ = stats.packets;
    nacks_ = stats.nacks;
    // The totals above are stored even without a round-trip time, so the next change covers one
    // interval only.
    if (!stats.rtt) return;
    const auto rtt = std::chrono::duration_cast<std::chrono::milliseconds>(*stats.rtt).count();
    // 5 nacks over 500 new packets show as 1 % resent; the divisor is at least 1, so an interval
    // without packets doesn't divide by zero.
    LinkStats link{.rtt_ms = static_cast<std::uint32_t>(std::clamp<std::int64_t>(rtt, 0, UINT32_MAX)),
                   .lost_pct = stats.loss.value_or(0.0F) * 100.0F,
                   .resent_pct = 100.0F * static_cast<float>(nacks) / static_cast<float>(std::max<std::uint64_t>(packets, 1))};
    m_.status.modify([&](DestinationStatus& s) { s.link = link; });
  }

  // rtp_time is counted in units of `rate`: 90000 for video, 48000 for sound. Data offered while
  // the session can't write is lost, not kept.
  void write(const std::string& mid, std::uint8_t pt, std::uint32_t rtp_time, std::uint32_t rate,
             std::optional<std::string> rid, ByteView data) {
    if (!m_.session.can_write(mid)) return;  // no writer: dropped
    (void)m_.session.write(mid, WebRtcFrame{pt, Clock::now(), rtp_time, rate, std::move(rid), data});
  }

  // An empty result means carry on; a value ends the run with that outcome.
  std::optional<DirectOutcome> on_main(const HubNext& next) {
    if (!next) {
      if (const auto* lag = std::get_if<async::Lagged>(&next.error())) {
        const std::uint64_t n = lag->skipped;
        m_.status.modify([n](DestinationStatus& s) { s.dropped = s.dropped > UINT64_MAX - n ? UINT64_MAX : s.dropped + n; });
        // Frames after a gap refer to ones that were never sent, so video pauses until the next
        // keyframe. The dropped count above stops at its maximum instead of wrapping.
        waiting_keyframe_ = true;
        return std::nullopt;
      }
      return DirectOutcome(DirectEnded{});
    }
    const HubMessage& message = **next;
    if (std::holds_alternative<hub_message::End>(message)) return DirectOutcome(DirectEnded{});
    if (const auto* v = std::get_if<hub_message::Video>(&message)) {
      if (!v->tag) return std::nullopt;
      const ByteView tag = *v->tag;
      if (is_video_sequence_start(tag)) {
        config_ = parse_video_config(tag);
        if (!config_) return DirectOutcome(refused(std::string(kVideoCantGo)));
        if (config_->hevc && !pt_.hevc) return DirectOutcome(refused(hevc_refused(m_.host)));
        // Frames coded under the old config are no base for the new one, so sending resumes at a
        // keyframe.
        waiting_keyframe_ = true;
        return std::nullopt;
      }
      if (!config_) return std::nullopt;
      if (config_->hevc && !pt_.hevc) return DirectOutcome(refused(hevc_refused(m_.host)));
      const auto pt = config_->hevc ? pt_.hevc : pt_.h264;
      // Returns before waiting_keyframe_ is cleared, so the first frame sent after connecting is a
      // keyframe. Without a negotiated H.264 type the video is left out and the sound goes on.
      if (!pt || !connected_) return std::nullopt;
      auto frame = video_tag_to_annexb(*config_, tag, false);
      if (!frame || (!frame->keyframe && waiting_keyframe_)) return std::nullopt;
      // A composition offset means frames are shown in another order than they are decoded, which
      // happens with B-frames; the time written below carries no such offset.
      if (frame->cts_ms != 0) return DirectOutcome(refused(std::string(kBFrames)));
      waiting_keyframe_ = false;
      // Shared with the sound: whichever is sent first sets the zero point, which keeps the two in
      // step.
      if (!time_base_) time_base_ = v->ts_ms;
      // Milliseconds times 90 are ticks of the 90 kHz clock, so 40 ms become 3600. The product may
      // wrap at 32 bits, as RTP times do.
      write(m_.video_mid, *pt, since(v->ts_ms, *time_base_) * 90, 90000,
            simulcast_ ? std::optional<std::string>("h") : std::nullopt, frame->data);
      return std::nullopt;
    }
    if (const auto* a = std::get_if<hub_message::Audio>(&message)) {
      // The high four bits of the first byte are the FLV sound format, 10 being AAC: 0xAF passes.
      if (!a->tag || a->tag->empty() || ((*a->tag)[0] >> 4) != 10) return std::nullopt;
      const ByteView tag = *a->tag;
      if (tag.size() >= 2 && tag[1] == 0) {
        auto made = new_sound_transcoder(tag.subspan(2), kWhipSoundKbps);
        if (!made) return DirectOutcome(std::move(made.error()));
        // A new transcoder counts its packets from 0 again, so the offset is cleared and set anew
        // by the next sound frame.
        sound_.emplace(std::move(*made));
        sound_offset_.reset();
        return std::nullopt;
      }
      if (tag.size() < 2 || !sound_ || !pt_.opus || !connected_) return std::nullopt;
      if (!time_base_) time_base_ = a->ts_ms;
      // Fixed once per transcoder, after which sound time follows the sample count and not the
      // tags. A first frame 100 ms after the base gives 4800, and the packets go out at 4800, 5760
      // and so on.
      if (!sound_offset_) sound_offset_ = since(a->ts_ms, *time_base_) * 48;
      for (const auto& packet : transcode_aac_frame(*sound_, tag.subspan(2))) {
        write(m_.audio_mid, *pt_.opus, static_cast<std::uint32_t>(packet.offset) + *sound_offset_, 48000, std::nullopt,
              packet.data);
      }
    }
    return std::nullopt;
  }

  // Its pump may still be reading: what it hands on is no longer looked at.
  void drop_lower() { lower_on_ = false; }

  // Returns nothing, since no trouble on this layer ends the run: a lag waits for a keyframe, an
  // end or a closed hub drops the layer.
  void on_lower(const HubNext& next) {
    if (!next) {
      if (std::holds_alternative<async::Lagged>(next.error())) {
        lower_waiting_keyframe_ = true;
      } else {
        drop_lower();
      }
      return;
    }
    const HubMessage& message = **next;
    if (std::holds_alternative<hub_message::End>(message)) return drop_lower();
    const auto* v = std::get_if<hub_message::Video>(&message);
    if (v == nullptr || !v->tag) return;  // the lower hub's sound and metadata aren't used
    const ByteView tag = *v->tag;
    if (is_video_sequence_start(tag)) {
      lower_config_ = parse_video_config(tag);
      lower_waiting_keyframe_ = true;
      return;
    }
    if (!lower_config_) return;
    const auto pt = lower_config_->hevc ? pt_.hevc : pt_.h264;
    if (!pt || !connected_) return;
    auto frame = video_tag_to_annexb(*lower_config_, tag, false);
    if (!frame || (!frame->keyframe && lower_waiting_keyframe_)) return;
    // The main stream refuses the run for B-frames; here the layer alone is given up.
    if (frame->cts_ms != 0) {
      base::log_info(kTarget, "WHIP: the lower layer has B-frames; the stream alone goes");
      return drop_lower();
    }
    lower_waiting_keyframe_ = false;
    // The lower layer counts from its own first sent frame, apart from time_base_.
    if (!lower_time_base_) lower_time_base_ = v->ts_ms;
    write(m_.video_mid, *pt, since(v->ts_ms, *lower_time_base_) * 90, 90000, std::string("l"), frame->data);
  }

  WhipMedia& m_;
  async::QueueReceiver<Input> inputs_;
  async::BroadcastReceiver<HubMessage> main_;
  async::BroadcastReceiver<HubMessage> lower_;
  bool lower_on_ = false;
  // Stays true after the lower layer is dropped, so the main video keeps its "h" rid for the whole
  // run. Being initialised from m_, it must be declared after it.
  bool simulcast_ = m_.lower != nullptr;
  std::optional<VideoConfig> config_;
  std::optional<VideoConfig> lower_config_;
  std::optional<SoundTranscoder> sound_;
  Payloads pt_;
  bool connected_ = false;
  // Starts true, as a receiver can't begin decoding in the middle of a group of frames.
  bool waiting_keyframe_ = true;
  bool lower_waiting_keyframe_ = true;
  std::optional<std::uint32_t> time_base_;
  std::optional<std::uint32_t> lower_time_base_;
  std::optional<std::uint32_t> sound_offset_;
  Clock::time_point start_ = Clock::now();
  std::optional<Clock::time_point> disconnected_at_;
  // Start of the current status interval, moved on together with the reset of bytes_since_mark_.
  Clock::time_point mark_ = Clock::now();
  std::uint64_t bytes_since_mark_ = 0;
  std::uint64_t packets_ = 0;
  std::uint64_t nacks_ = 0;
};

}  // namespace

// Takes the media by value: it lives in this coroutine's frame until the run ends, which keeps
// Sender's reference valid.
async::Task<DirectOutcome> run_whip_media(WhipMedia m) {
  Sender sender(m);
  auto run = sender.run();
  co_return co_await std::move(run);
}

}  // namespace corvalith::golive
