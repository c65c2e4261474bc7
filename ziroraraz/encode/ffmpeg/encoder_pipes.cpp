/*
 * Moves bytes between an encoder child's pipes and the engine, with one blocking loop per pipe.
 * The input loop takes buffers from a channel and reports through the shared atomics, the output
 * loop sends packets into another channel, and the error loop publishes its text once its pipe has
 * ended. Each loop owns its descriptor.
 */
#include "ziroraraz/encode/ffmpeg/encoder_pipes.hpp"

#include <algorithm>
#include <chrono>
#include <deque>

#include "base/text/utf8.hpp"

namespace corvalith::ziroraraz {

void write_encoder_input(ChannelReceiver<FrameBuffer> frames, std::shared_ptr<EncoderPipeState> state, UniqueFd in) {
  while (auto buffer = frames.recv()) {
    state->queued_frames.fetch_sub(1);
    const auto began = std::chrono::steady_clock::now();
    if (!write_all(in.get(), *buffer)) {
      state->input_broken.store(true);
      buffer.reset();
      frames.close();
      break;
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    const auto us = static_cast<std::uint32_t>(std::min<std::int64_t>(took.count(), UINT32_MAX));
    const auto before = state->input_us.load();
    // The first time is taken as it is and a later one weighs a tenth: 1000 µs followed by 2000
    // gives (9000 + 2000) / 10 = 1100. The 64-bit product can't overflow.
    state->input_us.store(before == 0 ? us : static_cast<std::uint32_t>((std::uint64_t{before} * 9 + us) / 10));
    std::lock_guard g(state->spare_lock);
    if (state->spare.size() < kSpareInputBuffers) state->spare.push_back(std::move(*buffer));
  }
  in.reset();
  // Set after stdin is closed, so finish_ffmpeg can join this thread without a long wait.
  state->writer_ended.store(true);
}

void read_flv_packets(ChannelSender<EncodedPacket> packets, UniqueFd out) {
  std::uint8_t header[13];
  // The 13 bytes are FLV's 9-byte header and the 4-byte size field that comes before the first
  // tag.
  if (!read_exact(out.get(), header) || header[0] != 'F' || header[1] != 'L' || header[2] != 'V') return;
  for (;;) {
    std::uint8_t tag[11];
    if (!read_exact(out.get(), tag)) return;
    const std::size_t size = (std::size_t{tag[1]} << 16) | (std::size_t{tag[2]} << 8) | tag[3];
    EncodedPacket p;
    p.tag_type = tag[0] & 0x1F;
    // The fourth timestamp byte holds the top eight bits: 1 there and zeros elsewhere mean
    // 16,777,216 ms.
    p.timestamp_ms = (std::uint32_t{tag[7]} << 24) | (std::uint32_t{tag[4]} << 16) | (std::uint32_t{tag[5]} << 8) | tag[6];
    p.data.resize(size);
    if (!read_exact(out.get(), p.data)) return;
    std::uint8_t previous_size[4];
    if (!read_exact(out.get(), previous_size)) return;
    if (packets.send(p) != ChannelStatus::Ok) return;
  }
}

std::string stderr_tail_text(std::span<const std::uint8_t> ring) {
  if (ring.size() > kStderrRingBytes) ring = ring.subspan(ring.size() - kStderrRingBytes);
  const auto text = base::to_valid_utf8(std::string_view(reinterpret_cast<const char*>(ring.data()), ring.size()));
  const auto chars = base::count_chars(text);
  if (chars <= kStderrTailChars) return text;
  // Of 1,000 characters the first 600 are measured in bytes and cut, so no character is split.
  const auto skip = base::take_chars(text, chars - kStderrTailChars).size();
  return text.substr(skip);
}

void keep_encoder_stderr_tail(std::shared_ptr<EncoderPipeState> state, UniqueFd err) {
  std::deque<std::uint8_t> ring;
  std::uint8_t buf[4096];
  for (;;) {
    const auto n = read_some(err.get(), buf);
    if (n <= 0) break;
    ring.insert(ring.end(), buf, buf + n);
    while (ring.size() > kStderrRingBytes) ring.pop_front();
  }
  const std::vector<std::uint8_t> bytes(ring.begin(), ring.end());
  auto text = stderr_tail_text(bytes);
  err.reset();
  std::lock_guard g(state->tail_lock);
  state->stderr_tail = std::move(text);
}

}  // namespace corvalith::ziroraraz
