// The client side of an RTMP session, for publishing to a server: it makes the
// connect and publish requests, answers the protocol (acknowledgements, pings,
// chunk sizes), raises an event for each answer that decides something, and
// turns the stream's metadata, sound and video into packets.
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

struct ClientConfig {
  std::string flash_version = "FMLE/3.0 (compatible; FMSc/1.0)";
  std::string tc_url;
  std::uint32_t window_ack_size = 2'500'000;
  std::uint32_t chunk_size = 4096;
  std::uint32_t buffer_ms = 2000;  // only sessions that play use it
  ChunkLimits limits;
};

namespace client_event {
struct ConnectionAccepted {};
struct ConnectionRejected {
  std::string description;  // empty when the server gives none
};
struct PublishAccepted {};
struct UnhandledStatus {
  std::string code;
};
}  // namespace client_event

using ClientEvent = std::variant<client_event::ConnectionAccepted, client_event::ConnectionRejected,
                                 client_event::PublishAccepted, client_event::UnhandledStatus>;
using ClientResult = std::variant<OutboundPacket, ClientEvent, UnhandledMessage>;
using ClientResults = std::vector<ClientResult>;

class ClientSession {
 public:
  // The session and what it sends first (its chunk size).
  [[nodiscard]] static std::expected<std::pair<ClientSession, ClientResults>, SessionError> create(ClientConfig config);

  [[nodiscard]] std::expected<ClientResults, SessionError> handle_input(ByteView bytes);
  // The connect command for an application name.
  [[nodiscard]] std::expected<ClientResult, SessionError> request_connection(std::string_view app);
  // releaseStream, FCPublish and createStream; the answer to createStream makes
  // the session send publish with the name and the type.
  [[nodiscard]] std::expected<ClientResult, SessionError> request_publishing(std::string_view stream_name,
                                                                            std::string_view type = "live");

  // Media for a publishing session.
  [[nodiscard]] OutboundPacket publish_metadata(const StreamMetadata& metadata);
  [[nodiscard]] OutboundPacket publish_audio(std::uint32_t timestamp, ByteView tag);
  [[nodiscard]] OutboundPacket publish_video(std::uint32_t timestamp, ByteView tag);
  // FCUnpublish and deleteStream.
  [[nodiscard]] OutboundPacket finish_publishing();

  [[nodiscard]] bool publishing() const { return publishing_; }

 private:
  explicit ClientSession(ClientConfig config) : config_(std::move(config)), core_(config_.limits) {}

  ClientConfig config_;
  SessionCore core_;
  double next_transaction_ = 1;
  std::optional<double> connect_transaction_;
  std::optional<double> create_transaction_;
  std::string stream_name_;
  std::string publish_type_;
  std::uint32_t stream_id_ = 0;
  bool publishing_ = false;
};

}  // namespace corvalith::golive::rtmp
