/*
 * Drives the client side of an RTMP publish. Requests hand back packets for the caller to send,
 * and the peer's bytes go into handle_input, which returns events and further packets in order.
 * The expected path is create, connect, wait for acceptance, request publishing, wait for
 * acceptance again, then send metadata and media. Transaction ids tie replies to requests, and the
 * stream id learned on the way addresses everything published.
 */
#include "golive/rtmp/client_session.hpp"

#include "golive/rtmp/stream_metadata_amf.hpp"

namespace corvalith::golive::rtmp {
namespace {

// The publish command and the metadata share one chunk stream, while audio and video each have
// their own and so keep separate header state.
constexpr std::uint32_t kStreamChunkStream = 5;
constexpr std::uint32_t kAudioChunkStream = 4;
constexpr std::uint32_t kVideoChunkStream = 6;

amf0::Property prop(std::string name, amf0::Value v) { return {std::move(name), std::move(v)}; }

// Returns the first text of that name in any object argument. Objects without it, or with another
// type under it, are passed over; if none has it, the result is empty.
std::string info_text(const Command& c, std::string_view name) {
  for (const auto& a : c.args) {
    if (const auto* o = a.object()) {
      if (const auto* v = amf0::find(*o, name); v && v->text()) return *v->text();
    }
  }
  return {};
}

}  // namespace

std::expected<std::pair<ClientSession, ClientResults>, SessionError> ClientSession::create(ClientConfig config) {
  if (config.chunk_size == 0 || config.chunk_size > 0x7FFFFFFF) {
    return std::unexpected(SessionError{"the chunk size must be 1 to 2^31 − 1"});
  }
  ClientSession s(std::move(config));
  Bytes out;
  s.core_.send_chunk_size(out, s.config_.chunk_size);
  ClientResults first;
  // The caller must send this packet before any other from the session, because it announces the
  // size of the chunks that follow.
  first.emplace_back(OutboundPacket{std::move(out)});
  return std::pair{std::move(s), std::move(first)};
}

std::expected<ClientResult, SessionError> ClientSession::request_connection(std::string_view app) {
  // handle_input leaves this id set after either reply, so a rejected session can't ask again; a
  // new attempt needs a new session.
  if (connect_transaction_) return std::unexpected(SessionError{"the session is already connecting"});
  connect_transaction_ = next_transaction_++;
  amf0::Value command_object = amf0::object({prop("app", amf0::text(std::string(app))),
                                             prop("type", amf0::text("nonprivate")),
                                             prop("flashVer", amf0::text(config_.flash_version)),
                                             prop("tcUrl", amf0::text(config_.tc_url)),
                                             prop("objectEncoding", amf0::number(0))});
  Bytes out;
  core_.send_command(out, 0, {amf0::text("connect"), amf0::number(*connect_transaction_), command_object});
  return OutboundPacket{std::move(out)};
}

std::expected<ClientResult, SessionError> ClientSession::request_publishing(std::string_view stream_name,
                                                                           std::string_view type) {
  if (create_transaction_ || publishing_) return std::unexpected(SessionError{"the session already publishes"});
  // The name and type are kept because the publish command can't go out until the peer has
  // answered createStream with a stream id.
  stream_name_ = std::string(stream_name);
  publish_type_ = std::string(type);
  Bytes out;
  const amf0::Value name = amf0::text(stream_name_);
  // All three commands leave in one packet, without waiting in between. If the next id is 2, these
  // two take 2 and 3 and createStream takes 4. Only the last is remembered, so replies to the
  // others surface as unhandled messages.
  core_.send_command(out, 0, {amf0::text("releaseStream"), amf0::number(next_transaction_++), amf0::Value{nullptr}, name});
  core_.send_command(out, 0, {amf0::text("FCPublish"), amf0::number(next_transaction_++), amf0::Value{nullptr}, name});
  create_transaction_ = next_transaction_++;
  core_.send_command(out, 0, {amf0::text("createStream"), amf0::number(*create_transaction_), amf0::Value{nullptr}});
  return OutboundPacket{std::move(out)};
}

std::expected<ClientResults, SessionError> ClientSession::handle_input(ByteView bytes) {
  ClientResults results;
  Bytes out;
  auto messages = core_.receive(bytes, out);
  if (!messages) return std::unexpected(messages.error());
  // Closes the bytes gathered so far into a packet, so that they stand in the results ahead of the
  // event added next. The buffer is then reset, since a moved-from one has no guaranteed content.
  const auto flush = [&] {
    if (!out.empty()) results.emplace_back(OutboundPacket{std::move(out)});
    out = Bytes{};
  };
  for (const auto& m : *messages) {
    if (m.type != kAmf0Command && m.type != kAmf3Command) {
      results.emplace_back(UnhandledMessage{m.type, {}});
      continue;
    }
    auto c = read_command(m);
    // An unreadable command fails the whole call, and the results gathered before it are dropped.
    if (!c) return std::unexpected(c.error());
    if ((c->name == "_result" || c->name == "_error") && connect_transaction_ && c->transaction == *connect_transaction_) {
      flush();
      if (c->name == "_result") {
        // Written after the flush, so this packet comes after the acceptance event in the results.
        core_.send_window_ack_size(out, config_.window_ack_size);
        results.emplace_back(ClientEvent(client_event::ConnectionAccepted{}));
      } else {
        results.emplace_back(ClientEvent(client_event::ConnectionRejected{info_text(*c, "description")}));
      }
    } else if (c->name == "_result" && create_transaction_ && c->transaction == *create_transaction_) {
      // Cleared so that a repeated reply with the same id can't send a second publish command.
      create_transaction_.reset();
      for (const auto& a : c->args) {
        // The last number among the arguments wins; with none, the earlier stream id stays.
        if (const auto id = a.number()) stream_id_ = static_cast<std::uint32_t>(*id);
      }
      // Sent on the new stream, not on stream 0 like the commands before it. Publishing counts as
      // begun only when onStatus confirms it.
      core_.send_command(out, stream_id_,
                         {amf0::text("publish"), amf0::number(next_transaction_++), amf0::Value{nullptr},
                          amf0::text(stream_name_), amf0::text(publish_type_)},
                         kStreamChunkStream);
    } else if (c->name == "onStatus") {
      const std::string code = info_text(*c, "code");
      flush();
      if (code == "NetStream.Publish.Start") {
        publishing_ = true;
        results.emplace_back(ClientEvent(client_event::PublishAccepted{}));
      } else {
        // Any other status is passed on with its code, or an empty one if absent, and leaves
        // publishing_ as it was.
        results.emplace_back(ClientEvent(client_event::UnhandledStatus{code}));
      }
    } else {
      results.emplace_back(UnhandledMessage{m.type, c->name});
    }
  }
  flush();
  return results;
}

// The payload is three AMF0 values back to back: the instruction to set the data, the name to
// store it under, and the metadata itself. It is sent with time 0.
OutboundPacket ClientSession::publish_metadata(const StreamMetadata& metadata) {
  Bytes payload;
  amf0::encode(payload, amf0::text("@setDataFrame"));
  amf0::encode(payload, amf0::text("onMetaData"));
  amf0::encode(payload, metadata_to_amf(metadata));
  Bytes out;
  core_.send(out, kStreamChunkStream, kAmf0Data, stream_id_, 0, payload);
  return OutboundPacket{std::move(out)};
}

// Neither this nor publish_video checks the session's state. Callers should wait for
// PublishAccepted, as the stream id is not known before createStream is answered.
OutboundPacket ClientSession::publish_audio(std::uint32_t timestamp, ByteView tag) {
  Bytes out;
  core_.send(out, kAudioChunkStream, kAudio, stream_id_, timestamp, tag);
  return OutboundPacket{std::move(out)};
}

OutboundPacket ClientSession::publish_video(std::uint32_t timestamp, ByteView tag) {
  Bytes out;
  core_.send(out, kVideoChunkStream, kVideo, stream_id_, timestamp, tag);
  return OutboundPacket{std::move(out)};
}

// Releases the name first and then the stream by its id. Clearing publishing_ lets
// request_publishing be called again on the same connection.
OutboundPacket ClientSession::finish_publishing() {
  Bytes out;
  const amf0::Value name = amf0::text(stream_name_);
  core_.send_command(out, 0, {amf0::text("FCUnpublish"), amf0::number(next_transaction_++), amf0::Value{nullptr}, name});
  core_.send_command(out, 0, {amf0::text("deleteStream"), amf0::number(next_transaction_++), amf0::Value{nullptr},
                              amf0::number(stream_id_)});
  publishing_ = false;
  return OutboundPacket{std::move(out)};
}

}  // namespace corvalith::golive::rtmp
