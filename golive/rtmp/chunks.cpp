/*
 * Converts between RTMP messages and the chunks that carry them. Input is appended to a buffer and
 * taken off one whole chunk at a time; an incomplete tail waits for the next call. Each chunk
 * stream remembers its last header and its partial payload, because shorter headers leave out
 * fields that repeat. The writer does the reverse, with one full header and then minimal ones.
 */
#include "golive/rtmp/chunks.hpp"

#include <fmt/format.h>

namespace corvalith::golive::rtmp {
namespace {

// In the 24-bit field this value means that the real time follows in four more bytes, so a time of
// exactly 0xFFFFFF needs them too.
constexpr std::uint32_t kExtendedTimestamp = 0xFFFFFF;

// The message stream id is little-endian, unlike the header's other numbers.
std::uint32_t le32(ByteView b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Takes ids from 2 to 65599. Up to 63 fits in the first byte; 300 becomes 0 and 236; 60000 becomes
// 1, 0x20, 0xEA, low byte first.
void put_basic_header(Bytes& out, unsigned fmt, std::uint32_t csid) {
  if (csid >= 2 && csid <= 63) {
    put_u8(out, fmt << 6 | csid);
  } else if (csid <= 319) {
    put_u8(out, fmt << 6);
    put_u8(out, csid - 64);
  } else {
    put_u8(out, fmt << 6 | 1);
    put_u8(out, (csid - 64) & 0xFF);
    put_u8(out, (csid - 64) >> 8);
  }
}

}  // namespace

std::expected<void, ChunkError> ChunkReader::set_chunk_size(std::uint32_t size) {
  // The size has 31 bits, so the top one is cleared before the checks: 0x80000000 counts as 0 and
  // is refused.
  size &= 0x7FFFFFFF;
  if (size == 0) return std::unexpected(ChunkError{"the peer set a chunk size of 0"});
  if (size > limits_.max_chunk_size) {
    return std::unexpected(ChunkError{fmt::format("the peer set a chunk size of {} bytes, above the limit", size)});
  }
  chunk_size_ = size;
  return {};
}

// Drops the partial payload but keeps the remembered header, so a later type-3 chunk starts a new
// message with it. The pending count must go down before the bytes are cleared. An unknown id does
// nothing.
void ChunkReader::abort(std::uint32_t chunk_stream) {
  if (const auto it = streams_.find(chunk_stream); it != streams_.end()) {
    pending_ -= it->second.partial.size();
    it->second.partial.clear();
  }
}

// An error ends the reader's use: it returns before the erase, so another call would read the same
// chunks again.
std::expected<std::vector<Message>, ChunkError> ChunkReader::feed(ByteView bytes) {
  put_bytes(buffer_, bytes);
  std::vector<Message> out;
  std::size_t used = 0;
  while (used < buffer_.size()) {
    auto n = one_chunk(ByteView(buffer_).subspan(used), out);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    used += *n;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used));
  return out;
}

std::expected<std::size_t, ChunkError> ChunkReader::one_chunk(ByteView b, std::vector<Message>& out) {
  if (b.empty()) return 0;
  const unsigned fmt = b[0] >> 6;
  std::uint32_t csid = b[0] & 0x3F;
  std::size_t at = 1;
  if (csid == 0) {
    if (b.size() < 2) return 0;
    csid = 64 + b[1];
    at = 2;
  } else if (csid == 1) {
    if (b.size() < 3) return 0;
    csid = 64 + b[1] + (static_cast<std::uint32_t>(b[2]) << 8);
    at = 3;
  }
  static constexpr std::size_t kHeaderSize[] = {11, 7, 3, 0};
  if (b.size() < at + kHeaderSize[fmt]) return 0;

  const auto it = streams_.find(csid);
  if (it == streams_.end()) {
    if (streams_.size() >= limits_.max_chunk_streams) {
      return std::unexpected(ChunkError{"the peer opened too many chunk streams"});
    }
    // Types 1 to 3 inherit fields from an earlier header on the same chunk stream, and here there
    // is none.
    if (fmt != 0) return std::unexpected(ChunkError{"a chunk stream began without a full header"});
  }
  // The header's fields, worked out before anything changes: a chunk that has
  // not fully arrived leaves the reader as it was.
  Stream empty;
  const Stream& old = it == streams_.end() ? empty : it->second;
  const bool new_message = old.partial.empty();
  if (fmt != 3 && !new_message) {
    return std::unexpected(ChunkError{"a new message header arrived in the middle of a message"});
  }
  std::uint32_t field = fmt <= 2 ? be24(b, at) : 0;
  const std::uint32_t length = fmt <= 1 ? be24(b, at + 3) : old.length;
  const std::uint8_t type = fmt <= 1 ? b[at + 6] : old.type;
  const std::uint32_t stream_id = fmt == 0 ? le32(b, at + 7) : old.stream_id;
  at += kHeaderSize[fmt];
  // A type-3 chunk has no time field of its own, so the remembered flag tells whether four extra
  // bytes precede its payload.
  const bool extended = fmt <= 2 ? field == kExtendedTimestamp : old.extended;
  if (extended) {
    if (b.size() < at + 4) return 0;
    if (fmt <= 2) field = be32(b, at);  // a type-3 chunk repeats the field
    at += 4;
  }
  if (length > limits_.max_message) {
    return std::unexpected(ChunkError{fmt::format("a message of {} bytes is above the limit", length)});
  }
  // At a chunk size of 128, a 300-byte message arrives as 128, 128 and 44.
  const std::size_t want = std::min<std::size_t>(chunk_size_, length - old.partial.size());
  if (b.size() < at + want) return 0;
  if (pending_ + want > limits_.max_pending) {
    return std::unexpected(ChunkError{"the peer left too many messages unfinished"});
  }

  // From here the state changes. Each return of 0 must stay above this line, or the same chunk
  // would be applied twice once the rest arrives.
  Stream& st = streams_[csid];
  if (new_message) {
    if (fmt == 0) {
      st.timestamp = field;
      st.delta = 0;
    } else if (fmt <= 2) {
      st.delta = field;
      st.timestamp += field;
    } else if (st.started) {
      // A type-3 chunk that opens a message applies the last delta again. After a type-0 header
      // the delta is 0, so the time repeats.
      st.timestamp += st.delta;
    }
  }
  st.length = length;
  st.type = type;
  st.stream_id = stream_id;
  st.extended = extended;
  st.started = true;
  st.partial.insert(st.partial.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                    b.begin() + static_cast<std::ptrdiff_t>(at + want));
  pending_ += want;
  at += want;
  if (st.partial.size() == length) {
    pending_ -= st.partial.size();
    Message m{csid, st.type, st.stream_id, st.timestamp, std::move(st.partial)};
    // An empty partial is what marks the next chunk as a new message, and a moved-from buffer
    // isn't guaranteed to be empty.
    st.partial = Bytes{};
    // The chunks that follow in the same bytes already use the new size.
    if (m.type == kSetChunkSize) {
      if (m.payload.size() < 4) return std::unexpected(ChunkError{"a short Set Chunk Size"});
      if (auto set = set_chunk_size(be32(m.payload, 0)); !set) return std::unexpected(set.error());
    }
    out.push_back(std::move(m));
  }
  return at;
}

// Writes `payload` and does not look at m.payload. The chunk size must be at least 1, as it is a
// divisor here and the loop's step.
void write_chunks(Bytes& out, const Message& m, ByteView payload, std::size_t chunk_size) {
  const bool extended = m.timestamp >= kExtendedTimestamp;
  out.reserve(out.size() + payload.size() + 16 + payload.size() / chunk_size * (extended ? 7 : 3));
  put_basic_header(out, 0, m.chunk_stream);
  put_u24(out, extended ? kExtendedTimestamp : m.timestamp);
  put_u24(out, static_cast<std::uint32_t>(payload.size()));
  put_u8(out, m.type);
  put_u8(out, m.stream_id & 0xFF);
  put_u8(out, (m.stream_id >> 8) & 0xFF);
  put_u8(out, (m.stream_id >> 16) & 0xFF);
  put_u8(out, m.stream_id >> 24);
  if (extended) put_u32(out, m.timestamp);
  std::size_t at = 0;
  for (;;) {
    const std::size_t n = std::min(chunk_size, payload.size() - at);
    put_bytes(out, payload.subspan(at, n));
    at += n;
    // Leaving before the next header means 256 bytes at size 128 make two chunks with no stray
    // header. An empty payload still gets its first header.
    if (at >= payload.size()) break;
    put_basic_header(out, 3, m.chunk_stream);
    if (extended) put_u32(out, m.timestamp);
  }
}

}  // namespace corvalith::golive::rtmp
