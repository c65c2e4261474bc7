// What the client and server sides of an RTMP session share: the chunk reader
// and writer, the protocol control messages (chunk size, acknowledgements,
// pings) and the AMF0 command form. No I/O: bytes in, packets out.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "golive/rtmp/amf0.hpp"
#include "golive/rtmp/chunks.hpp"

namespace corvalith::golive::rtmp {

// Bytes to write to the peer, whole.
struct OutboundPacket {
  Bytes bytes;
  bool operator==(const OutboundPacket&) const = default;
};

// A message the session has no use for (an AMF3 object, an unknown command).
struct UnhandledMessage {
  std::uint8_t type = 0;
  std::string command;
  bool operator==(const UnhandledMessage&) const = default;
};

struct SessionError {
  std::string text;
};

// A command: its name, transaction id, command object and the arguments after it.
struct Command {
  std::string name;
  double transaction = 0;
  std::vector<amf0::Value> args;  // the command object first
};

[[nodiscard]] std::expected<Command, SessionError> read_command(const Message& m);

inline constexpr std::uint32_t kControlChunkStream = 2;
inline constexpr std::uint32_t kCommandChunkStream = 3;

class SessionCore {
 public:
  explicit SessionCore(ChunkLimits limits) : reader_(limits) {}

  // The complete messages of `bytes`; protocol control messages are handled
  // here (and may queue answers in `out`), the others returned.
  [[nodiscard]] std::expected<std::vector<Message>, SessionError> receive(ByteView bytes, Bytes& out);

  // Appends one message in chunks of the outgoing chunk size.
  void send(Bytes& out, std::uint32_t chunk_stream, std::uint8_t type, std::uint32_t stream_id,
            std::uint32_t timestamp, ByteView payload);
  void send_command(Bytes& out, std::uint32_t stream_id, const std::vector<amf0::Value>& values,
                    std::uint32_t chunk_stream = kCommandChunkStream);
  // Set Chunk Size, sent in the old size; later messages use the new one.
  void send_chunk_size(Bytes& out, std::uint32_t size);
  void send_window_ack_size(Bytes& out, std::uint32_t size);
  void send_peer_bandwidth(Bytes& out, std::uint32_t size, std::uint8_t limit_type);
  void send_user_control(Bytes& out, std::uint16_t event, std::uint32_t value);

  [[nodiscard]] std::size_t out_chunk_size() const { return out_chunk_size_; }

 private:
  ChunkReader reader_;
  std::size_t out_chunk_size_ = 128;
  std::uint64_t received_ = 0;
  std::uint64_t acked_ = 0;
  std::uint32_t peer_window_ = 0;  // 0: the peer asked for no acknowledgements
};

}  // namespace corvalith::golive::rtmp
