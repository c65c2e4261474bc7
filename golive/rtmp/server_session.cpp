/*
 * Turns incoming RTMP messages into an ordered list of packets to send and events for the owner.
 * Input passes through the session core, which may already write protocol replies to the shared
 * output buffer; commands, metadata and media are then handled in order of arrival. Connect and
 * publish requests wait in pending_ until the owner accepts or rejects them by id, and that answer
 * is built from what the request stored. Flushing the buffer before each event keeps earlier
 * replies ahead of it in the list.
 */
#include "golive/rtmp/server_session.hpp"

#include "golive/rtmp/stream_metadata_amf.hpp"

namespace corvalith::golive::rtmp {
namespace {

constexpr std::uint16_t kStreamBegin = 0;
constexpr std::uint8_t kDynamicLimit = 2;
// Bounds what a client can make the session store by sending requests that the owner hasn't
// answered yet.
constexpr std::size_t kMaxPendingRequests = 16;
constexpr std::uint32_t kStreamChunkStream = 5;

amf0::Property prop(std::string name, amf0::Value v) { return {std::move(name), std::move(v)}; }

amf0::Value status(std::string_view level, std::string_view code, std::string_view description) {
  return amf0::object({prop("level", amf0::text(std::string(level))), prop("code", amf0::text(std::string(code))),
                       prop("description", amf0::text(std::string(description)))});
}

// A missing argument and one that isn't text both give an empty string, so a short command still
// raises its event, with empty fields.
std::string arg_text(const Command& c, std::size_t i) {
  if (i < c.args.size()) {
    if (const auto* t = c.args[i].text()) return *t;
  }
  return {};
}

}  // namespace

std::expected<std::pair<ServerSession, ServerResults>, SessionError> ServerSession::create(ServerConfig config) {
  // The chunk size message carries 31 bits, and send_chunk_size masks the top one off. Without
  // this limit 0x80001000 would be announced as 0x1000 while chunks were cut at the larger size.
  if (config.chunk_size == 0 || config.chunk_size > 0x7FFFFFFF) {
    return std::unexpected(SessionError{"the chunk size must be 1 to 2^31 − 1"});
  }
  return std::pair{ServerSession(std::move(config)), ServerResults{}};
}

// Moves the collected bytes into the results as one packet and leaves the buffer empty for the
// next replies. An empty buffer adds nothing, so callers can flush without checking.
void ServerSession::flush(Bytes& out, ServerResults& results) {
  if (!out.empty()) results.emplace_back(OutboundPacket{std::move(out)});
  out = Bytes{};
}

// An error is returned alone: results gathered earlier in the same call, and bytes still in out,
// don't reach the caller.
std::expected<ServerResults, SessionError> ServerSession::handle_input(ByteView bytes) {
  ServerResults results;
  Bytes out;
  auto messages = core_.receive(bytes, out);
  if (!messages) return std::unexpected(messages.error());
  for (auto& m : *messages) {
    switch (m.type) {
      case kAmf0Command:
      case kAmf3Command:
        if (auto r = on_command(m, out, results); !r) return std::unexpected(r.error());
        break;
      case kAmf0Data:
      case kAmf3Data: {
        auto c = read_command(m);
        // Data that can't be read is only reported and the session goes on, whereas an unreadable
        // command ends handle_input with an error.
        if (!c) {
          results.emplace_back(UnhandledMessage{m.type, {}});
          break;
        }
        // "@setDataFrame", "onMetaData", {record} or "onMetaData", {record}.
        std::size_t at = 0;
        if (c->name == "@setDataFrame") {
          if (c->args.empty() || !c->args[0].text() || *c->args[0].text() != "onMetaData") {
            results.emplace_back(UnhandledMessage{m.type, c->name});
            break;
          }
          at = 1;
        } else if (c->name != "onMetaData") {
          results.emplace_back(UnhandledMessage{m.type, c->name});
          break;
        }
        // at is the index of the record: 1 after "@setDataFrame", where args[0] is "onMetaData",
        // and 0 when the message is named "onMetaData" itself. If no object is there, the message
        // is dropped without a result.
        if (at < c->args.size() && c->args[at].object()) {
          flush(out, results);
          results.emplace_back(ServerEvent(server_event::MetadataChanged{metadata_from_amf(*c->args[at].object())}));
        }
        break;
      }
      case kAudio:
        flush(out, results);
        results.emplace_back(ServerEvent(server_event::AudioData{m.timestamp, share_bytes(std::move(m.payload))}));
        break;
      case kVideo:
        flush(out, results);
        results.emplace_back(ServerEvent(server_event::VideoData{m.timestamp, share_bytes(std::move(m.payload))}));
        break;
      default:
        results.emplace_back(UnhandledMessage{m.type, {}});
    }
  }
  flush(out, results);
  return results;
}

std::expected<void, SessionError> ServerSession::on_command(const Message& m, Bytes& out, ServerResults& results) {
  auto c = read_command(m);
  if (!c) return std::unexpected(c.error());
  // Runs before the event is raised, so the owner never hears of a request that wasn't stored.
  // With 16 waiting, the next one fails and the error travels up through handle_input.
  const auto queue = [&](Pending p) -> std::expected<void, SessionError> {
    if (pending_.size() >= kMaxPendingRequests) return std::unexpected(SessionError{"too many unanswered requests"});
    pending_.push_back(std::move(p));
    return {};
  };
  if (c->name == "connect") {
    // args[0] is the command object, as read_command has already taken out the name and the
    // transaction. Without a text "app" in it, app_ keeps its earlier value.
    if (!c->args.empty() && c->args[0].object()) {
      if (const auto* a = amf0::find(*c->args[0].object(), "app"); a && a->text()) app_ = *a->text();
    }
    const std::uint32_t id = next_request_++;
    if (auto q = queue({Pending::Kind::Connect, id, c->transaction, 0, {}}); !q) return q;
    flush(out, results);
    results.emplace_back(ServerEvent(server_event::ConnectRequested{id, app_}));
  } else if (c->name == "releaseStream" || c->name == "FCPublish") {
    flush(out, results);
    results.emplace_back(ServerEvent(server_event::ReleaseStreamRequested{arg_text(*c, 1)}));
  } else if (c->name == "createStream") {
    // Answered at once, without asking the owner. Returning the client's transaction number lets
    // it match the answer, and the stream ids count up from 1.
    core_.send_command(out, 0, {amf0::text("_result"), amf0::number(c->transaction), amf0::Value{nullptr},
                                amf0::number(next_stream_++)});
  } else if (c->name == "publish") {
    const std::uint32_t id = next_request_++;
    // args[0] is the null that stands where connect has its object, so the key is args[1] and the
    // mode args[2].
    std::string key = arg_text(*c, 1);
    std::string mode = arg_text(*c, 2);
    // Stores the message's stream id because the later onStatus must go out on the same stream.
    // The key is copied here, since the event below takes the original.
    if (auto q = queue({Pending::Kind::Publish, id, c->transaction, m.stream_id, key}); !q) return q;
    flush(out, results);
    results.emplace_back(ServerEvent(server_event::PublishRequested{id, app_, std::move(key), std::move(mode)}));
  } else if (c->name == "FCUnpublish" || c->name == "deleteStream" || c->name == "closeStream") {
    // A client may send several of these commands when it stops; clearing the flag makes the first
    // one raise PublishFinished and the rest do nothing.
    if (publishing_) {
      publishing_ = false;
      flush(out, results);
      results.emplace_back(ServerEvent(server_event::PublishFinished{}));
    }
  } else {
    results.emplace_back(UnhandledMessage{m.type, c->name});
  }
  return {};
}

// Removes the request as it hands it over, so each id can be answered once; a second accept or
// reject finds nothing and gets an error.
std::optional<ServerSession::Pending> ServerSession::take_pending(std::uint32_t id) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->id == id) {
      Pending p = std::move(*it);
      pending_.erase(it);
      return p;
    }
  }
  return std::nullopt;
}

std::expected<ServerResults, SessionError> ServerSession::accept_request(std::uint32_t request_id) {
  auto p = take_pending(request_id);
  if (!p) return std::unexpected(SessionError{"no request of that number is waiting"});
  Bytes out;
  if (p->kind == Pending::Kind::Connect) {
    core_.send_window_ack_size(out, config_.window_ack_size);
    core_.send_peer_bandwidth(out, config_.peer_bandwidth, kDynamicLimit);
    // Comes before _result because it also changes the size used for sending: everything written
    // after it is cut into chunks of the new size.
    core_.send_chunk_size(out, config_.chunk_size);
    amf0::Value properties = amf0::object({prop("fmsVer", amf0::text(config_.fms_version)),
                                           prop("capabilities", amf0::number(31))});
    amf0::Value info = amf0::object({prop("level", amf0::text("status")),
                                     prop("code", amf0::text("NetConnection.Connect.Success")),
                                     prop("description", amf0::text("Connection succeeded.")),
                                     prop("objectEncoding", amf0::number(0))});
    core_.send_command(out, 0, {amf0::text("_result"), amf0::number(p->transaction), properties, info});
    if (config_.send_bw_done) {
      core_.send_command(out, 0, {amf0::text("onBWDone"), amf0::number(0), amf0::Value{nullptr}});
    }
  } else {
    // Stream Begin carries the id of the stream that publish arrived on, and onStatus follows on
    // that same stream.
    core_.send_user_control(out, kStreamBegin, p->stream_id);
    core_.send_command(out, p->stream_id,
                       {amf0::text("onStatus"), amf0::number(0), amf0::Value{nullptr},
                        status("status", "NetStream.Publish.Start", "Publishing started.")},
                       kStreamChunkStream);
    // Set only here, so the commands that end a publish raise no event until one has been
    // accepted.
    publishing_ = true;
  }
  ServerResults results;
  results.emplace_back(OutboundPacket{std::move(out)});
  return results;
}

// A refused connect gets _error with its own transaction number, while a refused publish gets
// onStatus on its stream. The code and description go out as given, and publishing_ stays as it
// was.
std::expected<ServerResults, SessionError> ServerSession::reject_request(std::uint32_t request_id,
                                                                         std::string_view code,
                                                                         std::string_view description) {
  auto p = take_pending(request_id);
  if (!p) return std::unexpected(SessionError{"no request of that number is waiting"});
  Bytes out;
  if (p->kind == Pending::Kind::Connect) {
    core_.send_command(out, 0, {amf0::text("_error"), amf0::number(p->transaction), amf0::Value{nullptr},
                                status("error", code, description)});
  } else {
    core_.send_command(out, p->stream_id,
                       {amf0::text("onStatus"), amf0::number(0), amf0::Value{nullptr},
                        status("error", code, description)},
                       kStreamChunkStream);
  }
  ServerResults results;
  results.emplace_back(OutboundPacket{std::move(out)});
  return results;
}

}  // namespace corvalith::golive::rtmp
