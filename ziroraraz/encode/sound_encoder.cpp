/*
 * Encodes float samples to timed AAC frames through an FFmpeg process, either in the caller's
 * thread or in one of its own. An opened encoder starts in direct mode; start_sound_encoder_thread
 * moves its AacState into a thread reached by a channel of messages and a channel of replies.
 * encode_sound serves both modes, but with a thread it returns the frames that are ready, often
 * from earlier samples. drain_sound_encoder then waits for the outstanding replies, to settle or
 * to finish.
 */
#include "ziroraraz/encode/sound_encoder.hpp"

#include <cstring>

#include "base/async/thread_name.hpp"
#include "base/overload.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr auto kStoppedText = "the sound encoder stopped";
constexpr auto kNotAnswering = "the sound encoder isn't answering";
// Counts messages, not samples. When the channel is full, encode_sound gathers further samples in
// the link's pending list.
constexpr std::size_t kSampleChannelRoom = 64;

EngineError stopped() { return encoder_error(kStoppedText); }

// Offers the message until the deadline.
std::expected<void, EngineError> send_sound_message(SoundThreadLink& link, SoundMessage message, SteadyTime deadline) {
  if (!link.samples) return std::unexpected(stopped());
  for (;;) {
    // A full channel leaves the message in place, so the next round offers the same one. The
    // deadline is looked at after a try, so a message gets one chance even when the deadline has
    // passed.
    switch (link.samples.try_send(message)) {
      case ChannelStatus::Ok:
        return {};
      case ChannelStatus::Full:
        if (std::chrono::steady_clock::now() >= deadline) return std::unexpected(encoder_error(kNotAnswering));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
      default:
        return std::unexpected(stopped());
    }
  }
}

}  // namespace

SoundEncoder& SoundEncoder::operator=(SoundEncoder&& o) noexcept {
  if (this != &o) {
    // This encoder's own thread has to end before mode is overwritten. The move leaves the other
    // link's stop pointer null, which is how stop_thread knows that the thread has changed hands.
    stop_thread();
    mode = std::move(o.mode);
    rate = o.rate;
    channels = o.channels;
    kbps = o.kbps;
    started = o.started;
    offset_us = o.offset_us;
  }
  return *this;
}

SoundEncoder::~SoundEncoder() { stop_thread(); }

void SoundEncoder::stop_thread() {
  auto* link = std::get_if<SoundThreadLink>(&mode);
  if (link == nullptr) return;
  if (!link->stop) {  // moved from: the thread is another encoder's now
    mode = SoundEncoderStopped{};
    return;
  }
  // The flag makes the thread skip messages still queued, dropping the sender wakes it from
  // recv(), and closing the replies makes its next send fail. Between them they end the thread
  // wherever it is, once the encode at hand returns.
  link->stop->store(true);
  link->samples.reset();
  link->replies.close();
  if (link->thread.joinable()) {
    // The thread may be busy with FFmpeg and join() has no time limit, so the wait polls the done
    // flag for at most 250 ms.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (!link->done->load() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (link->done->load()) {
      link->thread.join();
    } else {
      // A detached thread can outlive this object because it holds its own shares of the flags and
      // state and its own channel ends.
      link->thread.detach();
    }
  }
  mode = SoundEncoderStopped{};
}

EngineResult<SoundEncoder> open_sound_encoder(const SoundEncodeSettings& s) {
  if (auto ok = check_sound_encode_settings(s); !ok) return std::unexpected(ok.error());
  auto process = spawn_ffmpeg_encoder(build_sound_encoder_args(s), sound_frame_queue_capacity(s.channels));
  if (!process) return std::unexpected(process.error());
  auto state = std::make_unique<AacState>();
  state->encoder = std::move(*process);
  state->rate = s.rate;
  state->channels = s.channels;
  state->kbps = s.kbps;
  SoundEncoder e;
  e.mode = std::move(state);
  e.rate = s.rate;
  e.channels = s.channels;
  e.kbps = s.kbps;
  return e;
}

void stamp_aac_frames(AacState& state, std::vector<EncodedPacket> tags, std::vector<AacFrame>& out) {
  for (auto& tag : tags) {
    // In an FLV audio tag (type 8) the second byte is 1 for a raw AAC frame and 0 for the decoder
    // config. The two header bytes are cut off below, and a tag with nothing after them is passed
    // over.
    if (tag.tag_type != 8 || tag.data.size() < 3 || tag.data[1] != 1) continue;
    const auto n = state.frames_out++;
    if (n == 0) continue;  // the encoder's priming frame
    AacFrame f;
    // Times come from the running frame count, so rounding doesn't build up. At 48000 Hz, frame 1
    // gets 0 and frame 2 gets 1024 * 1000000 / 48000 = 21333. The count lives in the state and
    // carries on across calls.
    f.pts_us = static_cast<std::int64_t>((n * 1024 - 1024) * 1'000'000 / state.rate);
    f.data.assign(tag.data.begin() + 2, tag.data.end());
    out.push_back(std::move(f));
  }
}

// Sends whole blocks and keeps the remainder for the next call. In stereo a block is 2048 floats,
// so 5000 pending samples make two blocks and leave 904. A block is erased after its send
// succeeds.
EngineResult<std::vector<AacFrame>> encode_sound_blocks(AacState& state, std::span<const float> samples) {
  state.pending.insert(state.pending.end(), samples.begin(), samples.end());
  const std::size_t block = std::size_t{state.channels} * kAacBlockFrames;
  std::vector<AacFrame> out;
  while (state.pending.size() >= block) {
    FrameBuffer bytes(block * sizeof(float));
    std::memcpy(bytes.data(), state.pending.data(), bytes.size());
    if (auto sent = send_frame_waiting(state.encoder, std::move(bytes)); !sent) return std::unexpected(sent.error());
    stamp_aac_frames(state, take_ready_packets(state.encoder), out);
    state.pending.erase(state.pending.begin(), state.pending.begin() + static_cast<std::ptrdiff_t>(block));
  }
  return out;
}

std::vector<AacFrame> finish_sound_encoder(AacState& state) {
  std::vector<AacFrame> out;
  stamp_aac_frames(state, finish_ffmpeg(state.encoder), out);
  return out;
}

EngineResult<std::vector<AacFrame>> encode_sound(SoundEncoder& e, std::span<const float> samples) {
  if (auto* direct = std::get_if<std::unique_ptr<AacState>>(&e.mode)) return encode_sound_blocks(**direct, samples);
  auto* link = std::get_if<SoundThreadLink>(&e.mode);
  if (link == nullptr) return std::unexpected(stopped());
  link->pending.insert(link->pending.end(), samples.begin(), samples.end());
  if (!link->pending.empty()) {
    SoundMessage m = sound_message::Samples{std::move(link->pending)};
    switch (link->samples.try_send(m)) {
      case ChannelStatus::Ok:
        link->pending = {};
        break;
      case ChannelStatus::Full:
        // The samples come back out of the refused message, so they go first in the next one and
        // the sound stays in order.
        link->pending = std::move(std::get<sound_message::Samples>(m).samples);
        // The backlog may reach three seconds, 288000 samples for 48000 Hz stereo; beyond that the
        // call fails.
        if (link->pending.size() > std::size_t{e.rate} * e.channels * 3) {
          e.mode = SoundEncoderStopped{};  // the thread sees its channel close and ends
          return std::unexpected(encoder_error("the sound encoder fell too far behind"));
        }
        break;
      default:
        link->pending = std::move(std::get<sound_message::Samples>(m).samples);
        return std::unexpected(stopped());
    }
  }
  std::vector<AacFrame> out;
  std::optional<SoundReply> reply;
  while (link->replies.try_recv(reply) == ChannelStatus::Ok) {
    if (auto* f = std::get_if<sound_reply::Frames>(&*reply)) {
      out.insert(out.end(), std::make_move_iterator(f->frames.begin()), std::make_move_iterator(f->frames.end()));
    } else if (auto* failed = std::get_if<sound_reply::Failed>(&*reply)) {
      return std::unexpected(failed->error);
    }
  }
  return out;
}

void run_sound_encoder_thread(ChannelReceiver<SoundMessage> messages, ChannelSender<SoundReply> replies,
                              std::shared_ptr<std::atomic<bool>> stop, std::shared_ptr<std::atomic<bool>> done,
                              std::shared_ptr<SharedAacState> state) {
  // Each message handled gets one reply, in order. drain_sound_encoder relies on this: the answer
  // to its request comes behind the replies to all samples sent before it.
  while (auto message = messages.recv()) {
    if (stop->load()) break;
    SoundReply reply;
    {
      std::lock_guard g(state->lock);
      if (!state->state) {
        reply = sound_reply::Failed{stopped()};
      } else {
        auto& aac = *state->state;
        reply = std::visit(base::Overload{
                               [&](sound_message::Samples& s) -> SoundReply {
                                 auto frames = encode_sound_blocks(aac, s.samples);
                                 if (!frames) return sound_reply::Failed{frames.error()};
                                 return sound_reply::Frames{std::move(*frames)};
                               },
                               [&](sound_message::Settle&) -> SoundReply { return sound_reply::Settled{}; },
                               [&](sound_message::Finish& f) -> SoundReply {
                                 // The deadline arrives in the message, and the scope keeps it in
                                 // force just while the encoder finishes.
                                 std::optional<FinishDeadlineScope> scope;
                                 if (f.deadline) scope.emplace(f.deadline);
                                 return sound_reply::Finished{finish_sound_encoder(aac)};
                               },
                           },
                           *message);
      }
    }
    if (replies.send(reply) != ChannelStatus::Ok) break;
  }
  // Done is stored last, after the thread has given up its channel ends and its share of the
  // state, so a join that follows it is short.
  messages.close();
  replies.reset();
  state.reset();
  done->store(true);
}

std::expected<void, EngineError> start_sound_encoder_thread(SoundEncoder& e) {
  auto* direct = std::get_if<std::unique_ptr<AacState>>(&e.mode);
  // An encoder that already has a thread, or is stopped, is left as it is and reported as success.
  if (direct == nullptr) return {};
  auto shared = std::make_shared<SharedAacState>();
  shared->state.emplace(std::move(**direct));
  auto [sample_tx, sample_rx] = make_channel<SoundMessage>(kSampleChannelRoom);
  auto [reply_tx, reply_rx] = make_channel<SoundReply>(0);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto done = std::make_shared<std::atomic<bool>>(false);
  SoundThreadLink link;
  try {
    link.thread = std::thread([rx = std::move(sample_rx), tx = std::move(reply_tx), stop, done, shared]() mutable {
      async::name_current_thread("corvalith-aac");
      run_sound_encoder_thread(std::move(rx), std::move(tx), std::move(stop), std::move(done), std::move(shared));
    });
  } catch (const std::system_error& err) {
    **direct = std::move(*shared->state);
    // The state has been moved back by now, so the encoder is still in direct mode and can go on
    // without a thread.
    return std::unexpected(encoder_error(std::string("the sound encoder's thread didn't start (") + err.what() + ")"));
  }
  link.samples = std::move(sample_tx);
  link.replies = std::move(reply_rx);
  link.stop = std::move(stop);
  link.done = std::move(done);
  // Replacing mode destroys the emptied AacState that direct points to, so this comes after its
  // last use.
  e.mode = std::move(link);
  return {};
}

EngineResult<std::vector<AacFrame>> drain_sound_encoder(SoundEncoder& e, bool finish) {
  auto* link = std::get_if<SoundThreadLink>(&e.mode);
  if (link == nullptr || !link->replies) return std::unexpected(stopped());
  const auto now = std::chrono::steady_clock::now();
  SteadyTime base = now + kSettleLimit;
  if (finish) {
    const auto d = finish_deadline();
    base = d ? *d : now + kEncoderFinishLimit;
  }
  // The thread is given base to finish by, while the caller waits longer by the grace, leaving
  // time for the answer to arrive.
  const auto waiting = base + kDrainGrace;
  // Samples held back by a full channel go ahead of the request, so its answer covers them too.
  if (!link->pending.empty()) {
    SoundMessage m = sound_message::Samples{std::move(link->pending)};
    link->pending = {};
    if (auto sent = send_sound_message(*link, std::move(m), waiting); !sent) return std::unexpected(sent.error());
  }
  SoundMessage ask = finish ? SoundMessage{sound_message::Finish{base}} : SoundMessage{sound_message::Settle{}};
  if (auto sent = send_sound_message(*link, std::move(ask), waiting); !sent) return std::unexpected(sent.error());

  std::vector<AacFrame> out;
  // The first error is held while the loop reads on to the closing reply, so that earlier replies
  // aren't left for a later call.
  std::optional<EngineError> first_error;
  for (;;) {
    std::optional<SoundReply> reply;
    // All rounds share one deadline, so many replies can't stretch the total wait.
    const auto s = link->replies.recv_until(waiting, reply);
    if (s == ChannelStatus::Timeout) return std::unexpected(encoder_error(kNotAnswering));
    if (s != ChannelStatus::Ok) return std::unexpected(stopped());
    bool done = false;
    std::visit(base::Overload{
                   [&](sound_reply::Frames& f) {
                     out.insert(out.end(), std::make_move_iterator(f.frames.begin()),
                                std::make_move_iterator(f.frames.end()));
                   },
                   [&](sound_reply::Failed& f) {
                     if (!first_error) first_error = std::move(f.error);
                   },
                   [&](sound_reply::Settled&) { done = !finish; },
                   [&](sound_reply::Finished& f) {
                     if (!finish) return;
                     out.insert(out.end(), std::make_move_iterator(f.frames.begin()),
                                std::make_move_iterator(f.frames.end()));
                     done = true;
                   },
               },
               *reply);
    if (done) break;
  }
  if (first_error) return std::unexpected(*first_error);
  return out;
}

}  // namespace corvalith::ziroraraz
