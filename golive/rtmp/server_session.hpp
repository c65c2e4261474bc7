// The server side of an RTMP session, for the local ingest: it answers the
// protocol itself (chunk size, acknowledgements, createStream) and raises an
// event for what its owner decides (a connect or publish request, which it
// accepts or rejects by request id) and for what the publisher sends (metadata,
// sound and video).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "golive/flv/stream_metadata.hpp"
#include "golive/rtmp/session_core.hpp"

namespace corvalith::golive::rtmp {

struct ServerConfig {
  std::string fms_version = "FMS/3,0,1,1233";
  std::uint32_t chunk_size = 4096;
  std::uint32_t peer_bandwidth = 2'500'000;
  std::uint32_t window_ack_size = 1U << 30;
  bool send_bw_done = true;  // "onBWDone" among the first messages
  ChunkLimits limits;
};

namespace server_event {
struct ConnectRequested {
  std::uint32_t request_id = 0;
  std::string app;
};
struct ReleaseStreamRequested {
  std::string stream;
};
struct PublishRequested {
  std::uint32_t request_id = 0;
  std::string app;
  std::string stream_key;
  std::string mode;
};
struct PublishFinished {};
struct MetadataChanged {
  StreamMetadata metadata;
};
struct AudioData {
  std::uint32_t timestamp = 0;
  SharedBytes data;
};
struct VideoData {
  std::uint32_t timestamp = 0;
  SharedBytes data;
};
}  // namespace server_event

using ServerEvent = std::variant<server_event::ConnectRequested, server_event::ReleaseStreamRequested,
                                 server_event::PublishRequested, server_event::PublishFinished,
                                 server_event::MetadataChanged, server_event::AudioData, server_event::VideoData>;

using ServerResult = std::variant<OutboundPacket, ServerEvent, UnhandledMessage>;
using ServerResults = std::vector<ServerResult>;

class ServerSession {
 public:
  // The session and its first results (none: the server speaks after connect).
  [[nodiscard]] static std::expected<std::pair<ServerSession, ServerResults>, SessionError> create(ServerConfig config);

  [[nodiscard]] std::expected<ServerResults, SessionError> handle_input(ByteView bytes);
  [[nodiscard]] std::expected<ServerResults, SessionError> accept_request(std::uint32_t request_id);
  [[nodiscard]] std::expected<ServerResults, SessionError> reject_request(std::uint32_t request_id,
                                                                          std::string_view code,
                                                                          std::string_view description);

 private:
  explicit ServerSession(ServerConfig config) : config_(std::move(config)), core_(config_.limits) {}

  struct Pending {
    enum class Kind { Connect, Publish } kind;
    std::uint32_t id = 0;
    double transaction = 0;
    std::uint32_t stream_id = 0;
    std::string stream_key;
  };

  [[nodiscard]] std::expected<void, SessionError> on_command(const Message& m, Bytes& out, ServerResults& results);
  void flush(Bytes& out, ServerResults& results);
  [[nodiscard]] std::optional<Pending> take_pending(std::uint32_t id);

  ServerConfig config_;
  SessionCore core_;
  std::string app_;
  std::vector<Pending> pending_;
  std::uint32_t next_request_ = 1;
  std::uint32_t next_stream_ = 1;
  bool publishing_ = false;
};

}  // namespace corvalith::golive::rtmp
