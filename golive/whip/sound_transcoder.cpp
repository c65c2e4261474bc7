/*
 * Turns AAC frames into Opus packets of a fixed length. new_sound_transcoder() opens the decoder
 * and encoder and stores both in a State; transcode_aac_frame() then decodes one frame, brings it
 * to 48 kHz stereo, appends it to the State's fifo and encodes as many full 20 ms blocks as the
 * fifo holds. Leftover samples, the resampling position and the sample count stay in the State
 * between calls, so the frames of one stream must go in order through the same transcoder.
 */
#include "golive/whip/sound_transcoder.hpp"

#include <neaacdec.h>
#include <opus/opus.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

namespace corvalith::golive {
namespace {

constexpr std::uint32_t kOpusRate = 48000;
// 48000 samples a second times 0.020 s is 960; in the interleaved fifo one such block takes 1920
// floats.
constexpr std::size_t kFrame = 960;  // 20 ms a channel
// The room given to the encoder for one packet; the buffer is cut to the real size afterwards.
constexpr std::size_t kMaxPacket = 4000;

LinkError refused(std::string_view cause) {
  return LinkError{LinkErrorKind::Refused, fmt::format("WebRTC's sound couldn't be made: {}.", cause)};
}

}  // namespace

// Owns the two C handles. Either may still be null when setup stops halfway, so the destructor
// checks each, and copying is forbidden because two owners would free the same handle twice.
struct SoundTranscoder::State {
  NeAACDecHandle decoder = nullptr;
  OpusEncoder* encoder = nullptr;
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
  std::vector<float> fifo;  // interleaved stereo at 48 kHz
  // Samples per channel handed to the encoder so far; it becomes the next packet's offset.
  std::uint64_t encoded = 0;
  // The resampler's place between the last source sample and the next.
  double phase = 0;
  // The last source sample of the frame before, from which interpolation into the next frame
  // starts.
  float last_left = 0, last_right = 0;
  bool have_last = false;

  State() { fifo.reserve(3840); }
  ~State() {
    if (decoder != nullptr) NeAACDecClose(decoder);
    if (encoder != nullptr) opus_encoder_destroy(encoder);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

SoundTranscoder::SoundTranscoder(std::unique_ptr<State> state) : s_(std::move(state)) {}
// The moves and the destructor are defined here, where State is complete; unique_ptr can't delete
// it from the header, which only declares it.
SoundTranscoder::SoundTranscoder(SoundTranscoder&&) noexcept = default;
SoundTranscoder& SoundTranscoder::operator=(SoundTranscoder&&) noexcept = default;
SoundTranscoder::~SoundTranscoder() = default;

// On every early return the unique_ptr destroys the State, which closes whatever was opened by
// then.
std::expected<SoundTranscoder, LinkError> new_sound_transcoder(ByteView asc, std::uint32_t kbps) {
  auto s = std::make_unique<SoundTranscoder::State>();
  s->decoder = NeAACDecOpen();
  if (s->decoder == nullptr) return std::unexpected(refused("the AAC decoder couldn't start"));
  NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(s->decoder);
  // transcode_aac_frame() reads the decoder's output as floats, so this format and that cast must
  // change together.
  config->outputFormat = FAAD_FMT_FLOAT;
  config->downMatrix = 1;  // more than two channels come down to stereo
  NeAACDecSetConfiguration(s->decoder, config);
  unsigned long rate = 0;
  unsigned char channels = 0;
  // The decoder takes a non-const pointer, hence a copy of the caller's bytes.
  Bytes copy(asc.begin(), asc.end());
  if (copy.empty() || NeAACDecInit2(s->decoder, copy.data(), static_cast<unsigned long>(copy.size()), &rate, &channels) < 0) {
    return std::unexpected(refused("the AAC decoder can't read the stream's sound header"));
  }
  if (rate < 8000 || rate > 96000) return std::unexpected(refused(fmt::format("the stream's sound is {} Hz", rate)));
  s->rate = static_cast<std::uint32_t>(rate);
  s->channels = channels;
  int error = OPUS_OK;
  // The encoder is stereo whatever the source has; mono is doubled later.
  s->encoder = opus_encoder_create(kOpusRate, 2, OPUS_APPLICATION_AUDIO, &error);
  if (s->encoder == nullptr || error != OPUS_OK) {
    s->encoder = nullptr;
    return std::unexpected(refused(fmt::format("opus_encoder_create failed with code {}", error)));
  }
  // The rate is held to 32 to 256 kbit/s, then turned into bit/s: a request for 500 gives 256000.
  const auto bitrate = static_cast<opus_int32>(std::clamp<std::uint32_t>(kbps, 32, 256) * 1000);
  opus_encoder_ctl(s->encoder, OPUS_SET_BITRATE(bitrate));
  return SoundTranscoder(std::move(s));
}

std::vector<OpusPacket> transcode_aac_frame(SoundTranscoder& transcoder, ByteView raw) {
  SoundTranscoder::State& s = transcoder.state();
  std::vector<OpusPacket> out;
  if (raw.empty()) return out;
  NeAACDecFrameInfo info{};
  Bytes copy(raw.begin(), raw.end());
  const auto* pcm = static_cast<const float*>(NeAACDecDecode(s.decoder, &info, copy.data(), static_cast<unsigned long>(copy.size())));
  // A frame that can't be decoded is skipped with no packets; the fifo and the resampler's place
  // stay as they were.
  if (info.error != 0 || pcm == nullptr || info.channels == 0) return out;
  const std::size_t channels = info.channels;
  // info.samples counts all channels together: 2048 samples in stereo are 1024 per channel.
  const std::size_t frames = info.samples / channels;
  const auto left = [&](std::size_t i) { return pcm[i * channels]; };
  // Mono has no second channel, so the right side reads the same sample as the left.
  const auto right = [&](std::size_t i) { return pcm[i * channels + (channels > 1 ? 1 : 0)]; };
  // The rate the decoder reports for this frame goes before the one read from the header.
  const std::uint32_t rate = info.samplerate != 0 ? static_cast<std::uint32_t>(info.samplerate) : s.rate;
  if (rate == kOpusRate) {
    for (std::size_t i = 0; i < frames; ++i) {
      s.fifo.push_back(left(i));
      s.fifo.push_back(right(i));
    }
  } else if (frames > 0) {
    // Place 0 is the previous frame's last sample, place k this frame's k − 1,
    // so frames join without a gap.
    const double step = static_cast<double>(rate) / kOpusRate;
    // The first frame has no predecessor, so its own first sample stands in for place 0.
    if (!s.have_last) {
      s.last_left = left(0), s.last_right = right(0);
      s.have_last = true;
    }
    const auto place_l = [&](std::size_t k) { return k == 0 ? s.last_left : left(k - 1); };
    const auto place_r = [&](std::size_t k) { return k == 0 ? s.last_right : right(k - 1); };
    double t = s.phase;
    // Stopping below `frames` keeps place k + 1 inside this frame. At 44100 Hz the step is
    // 0.91875: 1024 samples give 1115 outputs from phase 0, t ends at 1024.40625, and 0.40625
    // carries over as the next phase.
    for (; t < static_cast<double>(frames); t += step) {
      const auto k = static_cast<std::size_t>(t);
      const auto f = static_cast<float>(t - static_cast<double>(k));
      s.fifo.push_back(place_l(k) + (place_l(k + 1) - place_l(k)) * f);
      s.fifo.push_back(place_r(k) + (place_r(k + 1) - place_r(k)) * f);
    }
    s.phase = t - static_cast<double>(frames);
    s.last_left = left(frames - 1), s.last_right = right(frames - 1);
  }
  std::size_t used = 0;
  // A 1024-sample frame at 48 kHz adds 2048 floats: with an empty fifo before it, one block of
  // 1920 is encoded and 128 floats wait for the next call.
  while (s.fifo.size() - used >= 2 * kFrame) {
    Bytes packet(kMaxPacket);
    const opus_int32 n = opus_encode_float(s.encoder, s.fifo.data() + used, static_cast<int>(kFrame), packet.data(),
                                           static_cast<opus_int32>(packet.size()));
    if (n > 0) {
      packet.resize(static_cast<std::size_t>(n));
      out.push_back({s.encoded, std::move(packet)});
    }
    // Moves on even when encoding failed, so a lost packet leaves a gap instead of pulling later
    // sound forward in time.
    s.encoded += kFrame;
    used += 2 * kFrame;
  }
  s.fifo.erase(s.fifo.begin(), s.fifo.begin() + static_cast<std::ptrdiff_t>(used));
  return out;
}

}  // namespace corvalith::golive
