// RTMP chunk streams without I/O: the reader joins the chunks of interleaved
// chunk streams back into messages; the writer cuts messages into chunks.
// Everything the peer controls is bounded: the size of one message, the chunk
// size it may set, how many chunk streams it may open and the bytes held in
// messages not yet complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive::rtmp {

enum MessageType : std::uint8_t {
  kSetChunkSize = 1,
  kAbort = 2,
  kAcknowledgement = 3,
  kUserControl = 4,
  kWindowAckSize = 5,
  kSetPeerBandwidth = 6,
  kAudio = 8,
  kVideo = 9,
  kAmf3Data = 15,
  kAmf3Command = 17,
  kAmf0Data = 18,
  kAmf0Command = 20,
};

struct Message {
  std::uint32_t chunk_stream = 0;
  std::uint8_t type = 0;
  std::uint32_t stream_id = 0;
  std::uint32_t timestamp = 0;
  Bytes payload;
};

struct ChunkLimits {
  std::size_t max_message = 16U << 20;   // one message
  std::size_t max_chunk_size = 16U << 20;
  std::size_t max_chunk_streams = 64;
  std::size_t max_pending = 32U << 20;   // bytes of messages still being joined
};

struct ChunkError {
  std::string what;
};

class ChunkReader {
 public:
  explicit ChunkReader(ChunkLimits limits = {}) : limits_(limits) {}

  // The messages the bytes complete, in order. A Set Chunk Size applies to the
  // chunks right after it.
  [[nodiscard]] std::expected<std::vector<Message>, ChunkError> feed(ByteView bytes);
  // The peer's Set Chunk Size, checked against the limit.
  [[nodiscard]] std::expected<void, ChunkError> set_chunk_size(std::uint32_t size);
  void abort(std::uint32_t chunk_stream);

 private:
  struct Stream {
    std::uint32_t timestamp = 0;
    std::uint32_t delta = 0;
    std::uint32_t length = 0;
    std::uint8_t type = 0;
    std::uint32_t stream_id = 0;
    bool extended = false;
    bool started = false;  // a header has been seen
    Bytes partial;
  };
  // One chunk from the start of `b`: its length, or 0 when more bytes are needed.
  std::expected<std::size_t, ChunkError> one_chunk(ByteView b, std::vector<Message>& out);

  ChunkLimits limits_;
  std::size_t chunk_size_ = 128;
  std::map<std::uint32_t, Stream> streams_;
  std::size_t pending_ = 0;
  Bytes buffer_;
};

// Appends `message` as chunks of `chunk_size` (header type 0, then type 3).
void write_chunks(Bytes& out, const Message& message, ByteView payload, std::size_t chunk_size);

}  // namespace corvalith::golive::rtmp
