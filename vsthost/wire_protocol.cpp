/*
 * Encodes and decodes the frames spoken with a helper process and moves them between its pipes and
 * the message queues. A frame is a kind byte, a four-byte payload length and the payload. The
 * writer loop runs until its queue closes or a write fails; the reader loop runs until the pipe
 * ends, a frame is too long or the receiver has gone. Each loop closes its descriptor and lets go
 * of its queue end on the way out.
 */
#include "vsthost/wire_protocol.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace corvalith::vsthost {
namespace {

constexpr std::size_t kReadBuffer = 8'192;

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lowest byte first: 258 goes out as 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the data, so the rest is offered again.
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Reads exactly n bytes through a buffer.
struct BufferedReader {
  int fd;
  std::array<std::uint8_t, kReadBuffer> buf{};
  std::size_t have = 0;
  std::size_t at = 0;
  bool read_exact(std::uint8_t* out, std::size_t n) {
    while (n > 0) {
      if (at == have) {
        ssize_t r = 0;
        do {
          r = ::read(fd, buf.data(), buf.size());
        } while (r < 0 && errno == EINTR);
        // End of file and a read error both end here, even with part of the request already
        // copied.
        if (r <= 0) return false;
        have = static_cast<std::size_t>(r);
        at = 0;
      }
      // Bytes beyond the request stay buffered for the next call, so one descriptor needs one
      // reader kept for its whole life.
      const std::size_t take = std::min(n, have - at);
      std::memcpy(out, buf.data() + at, take);
      at += take;
      out += take;
      n -= take;
    }
    return true;
  }
};

}  // namespace

std::vector<std::uint8_t> encode_audio_block(std::uint32_t sequence, std::span<const float> left,
                                             std::span<const float> right) {
  std::vector<std::uint8_t> out;
  out.reserve(4 + 4 * (left.size() + right.size()));
  put_u32(out, sequence);
  // All left samples come before the right ones. No sample count is written and the decoder splits
  // the data in half, so both channels must be equally long.
  for (auto ch : {left, right}) {
    for (float v : ch) {
      std::uint32_t bits = 0;
      std::memcpy(&bits, &v, 4);
      put_u32(out, bits);
    }
  }
  return out;
}

std::optional<AudioBlock> decode_audio_block(std::span<const std::uint8_t> payload) {
  // Four bytes of sequence plus eight per sample pair: two pairs make 20 bytes, and 20 % 8 = 4.
  if (payload.size() <= 3 || payload.size() % 8 != 4) return std::nullopt;
  AudioBlock b;
  b.sequence = get_u32(payload.data());
  const std::size_t n = (payload.size() - 4) / 8;
  b.left.resize(n);
  b.right.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t l = get_u32(payload.data() + 4 + 4 * i);
    const std::uint32_t r = get_u32(payload.data() + 4 + 4 * (n + i));
    std::memcpy(&b.left[i], &l, 4);
    std::memcpy(&b.right[i], &r, 4);
  }
  return b;
}

std::vector<std::uint8_t> encode_vst_state(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
  std::vector<std::uint8_t> out;
  out.reserve(4 + first.size() + second.size());
  put_u32(out, static_cast<std::uint32_t>(first.size()));
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

std::optional<VstState> decode_vst_state(std::span<const std::uint8_t> payload) {
  if (payload.size() < 4) return std::nullopt;
  // Widened to 64 bits so that l + 4 in the next check can't wrap for a length near the 32-bit
  // limit.
  const std::uint64_t l = get_u32(payload.data());
  if (payload.size() < l + 4) return std::nullopt;
  VstState s;
  s.first.assign(payload.begin() + 4, payload.begin() + 4 + static_cast<std::ptrdiff_t>(l));
  s.second.assign(payload.begin() + 4 + static_cast<std::ptrdiff_t>(l), payload.end());
  return s;
}

std::string text_of_payload(std::span<const std::uint8_t> p) {
  std::string out;
  out.reserve(p.size());
  const auto replacement = [&] { out += "\xEF\xBF\xBD"; };
  std::size_t i = 0;
  while (i < p.size()) {
    const std::uint8_t c = p[i];
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // C0 and C1 could only start overlong forms, so they fall through to the replacement below.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      replacement();
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < len && i + k < p.size() && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
    const bool complete = k == len;
    const bool valid = complete && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
                       !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    if (valid) {
      out.append(reinterpret_cast<const char*>(p.data() + i), len);
      i += len;
    } else {
      replacement();
      // One replacement covers the bytes used: E2 82 41 gives one for E2 82, then 41 is read
      // afresh as A.
      i += std::max<std::size_t>(k, 1);
    }
  }
  return out;
}

bool write_frame(int fd, std::uint8_t k, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> header;
  header.push_back(k);
  put_u32(header, static_cast<std::uint32_t>(payload.size()));
  // Header and payload are separate writes, so two threads must not write frames to one descriptor
  // at once.
  return write_all(fd, header.data(), header.size()) && write_all(fd, payload.data(), payload.size());
}

struct FrameReader::Buffer {
  BufferedReader reader;
};

FrameReader::FrameReader(int fd) : buffer_(new Buffer{BufferedReader{fd}}) {}
FrameReader::~FrameReader() { delete buffer_; }

std::optional<Message> FrameReader::next() {
  std::array<std::uint8_t, 5> h{};
  if (!buffer_->reader.read_exact(h.data(), 5)) return std::nullopt;
  Message m;
  m.kind = h[0];
  m.payload.resize(get_u32(h.data() + 1));
  if (!buffer_->reader.read_exact(m.payload.data(), m.payload.size())) return std::nullopt;
  return m;
}

void run_helper_writer(QueueReceiverEnd outgoing, int fd) {
  // A helper that went away turns writes into failures, not a signal for the program.
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // The mask belongs to the calling thread and isn't restored, so this function should have a
  // thread to itself.
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
  while (auto m = outgoing.queue().take()) {
    if (m->payload.size() > 0xFFFF'FFFFULL) break;  // "frame too big"
    if (!write_frame(fd, m->kind, m->payload)) break;
  }
  // Wakes a put waiting for room, which then returns Closed; without it that sender could wait on
  // a queue nobody empties.
  outgoing.reset();
  ::close(fd);
}

void run_helper_reader(QueueSenderEnd replies, int fd) {
  BufferedReader r{fd};
  for (;;) {
    std::array<std::uint8_t, 5> h{};
    if (!r.read_exact(h.data(), 5)) break;
    const std::uint32_t length = get_u32(h.data() + 1);
    // Checked before the resize, so memory for one reply stays within kMostReplyBytes.
    if (length > kMostReplyBytes) break;  // "a frame of {length} bytes"
    Message m;
    m.kind = h[0];
    m.payload.resize(length);
    if (length > 0 && !r.read_exact(m.payload.data(), length)) break;
    if (replies.queue().try_put(std::move(m)) == PutResult::Closed) break;
  }
  ::close(fd);
  // Replies already queued can still be taken; if this was the last sender, the taker sees the
  // close after them.
  replies.reset();
}

}  // namespace corvalith::vsthost
