/*
 * Holds the protocol work that a session needs whatever its role: reading commands, answering
 * control messages and cutting replies into chunks. Received bytes go through the chunk reader,
 * control messages are dealt with here, and the remaining messages go back to the caller in order.
 * The send methods write to the caller's buffer and share one outgoing chunk size, so the order of
 * calls decides how each message is cut.
 */
#include "golive/rtmp/session_core.hpp"

namespace corvalith::golive::rtmp {
namespace {

constexpr std::uint16_t kPingRequest = 6;
constexpr std::uint16_t kPingResponse = 7;

}  // namespace

// Commands have a transaction number after the name and data messages don't. So "connect", 1, {…}
// gives args = [{…}] with transaction 1, and "onMetaData", {…} also gives args = [{…}], with the
// transaction left at its default.
std::expected<Command, SessionError> read_command(const Message& m) {
  ByteView payload(m.payload);
  if (m.type == kAmf3Command || m.type == kAmf3Data) {
    // Needed before the first byte is skipped, as subspan(1) on an empty view is undefined.
    if (payload.empty()) return std::unexpected(SessionError{"an empty AMF3 message"});
    payload = payload.subspan(1);  // AMF3 commands start with a zero byte, then AMF0
  }
  auto values = amf0::decode_all(payload);
  if (!values) return std::unexpected(SessionError{"a command can't be read: " + values.error().what});
  if (values->empty() || !values->front().text()) return std::unexpected(SessionError{"a command without a name"});
  Command c;
  c.name = *values->front().text();
  std::size_t next = 1;
  if (m.type == kAmf0Command || m.type == kAmf3Command) {
    if (values->size() > 1) {
      if (const auto t = (*values)[1].number()) c.transaction = *t;
    }
    next = 2;
  }
  for (std::size_t i = next; i < values->size(); ++i) c.args.push_back(std::move((*values)[i]));
  return c;
}

std::expected<std::vector<Message>, SessionError> SessionCore::receive(ByteView bytes, Bytes& out) {
  auto messages = reader_.feed(bytes);
  if (!messages) return std::unexpected(SessionError{messages.error().what});
  received_ += bytes.size();
  // Acknowledges the running total once a full window has arrived since the last time. With a
  // window of 1000, reads of 400 and 700 bytes send 1100, and the next is due at 2100. A window of
  // 0, the state before the peer sets one, sends none.
  if (peer_window_ != 0 && received_ - acked_ >= peer_window_) {
    Bytes ack;
    // The field has 32 bits, so the total sent wraps round while received_ itself is left
    // unchanged.
    put_u32(ack, static_cast<std::uint32_t>(received_));
    send(out, kControlChunkStream, kAcknowledgement, 0, 0, ack);
    acked_ = received_;
  }
  std::vector<Message> rest;
  for (auto& m : *messages) {
    const ByteView p(m.payload);
    switch (m.type) {
      case kSetChunkSize:  // the reader applied it as it arrived
        break;
      case kAbort:
        if (p.size() >= 4) reader_.abort(be32(p, 0));
        break;
      case kWindowAckSize:
        // Takes effect with the next call, because the check above has already run for these
        // bytes.
        if (p.size() >= 4) peer_window_ = be32(p, 0);
        break;
      case kAcknowledgement:
      case kSetPeerBandwidth:
        break;
      case kUserControl:
        // The reply returns the four bytes after the event number unchanged, so the peer can match
        // it to its ping. Other events and short messages are ignored.
        if (p.size() >= 6 && be16(p, 0) == kPingRequest) send_user_control(out, kPingResponse, be32(p, 2));
        break;
      default:
        rest.push_back(std::move(m));
    }
  }
  return rest;
}

// The message passed on is only a header with an empty payload; the bytes travel separately as a
// view and aren't copied into it.
void SessionCore::send(Bytes& out, std::uint32_t chunk_stream, std::uint8_t type, std::uint32_t stream_id,
                       std::uint32_t timestamp, ByteView payload) {
  write_chunks(out, Message{chunk_stream, type, stream_id, timestamp, {}}, payload, out_chunk_size_);
}

void SessionCore::send_command(Bytes& out, std::uint32_t stream_id, const std::vector<amf0::Value>& values,
                               std::uint32_t chunk_stream) {
  Bytes payload;
  for (const auto& v : values) amf0::encode(payload, v);
  send(out, chunk_stream, kAmf0Command, stream_id, 0, payload);
}

void SessionCore::send_chunk_size(Bytes& out, std::uint32_t size) {
  Bytes p;
  put_u32(p, size & 0x7FFFFFFF);
  send(out, kControlChunkStream, kSetChunkSize, 0, 0, p);
  // Must follow the send: the announcement is still cut at the old size, which the peer uses until
  // it has read it.
  out_chunk_size_ = size;
}

// Only tells the peer when to acknowledge; peer_window_, which governs our own acknowledgements,
// is set by what the peer sends.
void SessionCore::send_window_ack_size(Bytes& out, std::uint32_t size) {
  Bytes p;
  put_u32(p, size);
  send(out, kControlChunkStream, kWindowAckSize, 0, 0, p);
}

void SessionCore::send_peer_bandwidth(Bytes& out, std::uint32_t size, std::uint8_t limit_type) {
  Bytes p;
  put_u32(p, size);
  put_u8(p, limit_type);
  send(out, kControlChunkStream, kSetPeerBandwidth, 0, 0, p);
}

void SessionCore::send_user_control(Bytes& out, std::uint16_t event, std::uint32_t value) {
  Bytes p;
  put_u16(p, event);
  put_u32(p, value);
  send(out, kControlChunkStream, kUserControl, 0, 0, p);
}

}  // namespace corvalith::golive::rtmp
