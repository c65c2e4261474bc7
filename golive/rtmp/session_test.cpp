/*
 * Drives the RTMP handshake and both session classes entirely in memory, checking what each side
 * reports while bytes pass between them without a socket. Pair joins a client and a server:
 * packets one side produces go straight into the other's handle_input, and events are collected in
 * two vectors. Because the take and to helpers call each other, one client_sends runs the whole
 * exchange it sets off before it returns. The tests then read the collected events, pass request
 * ids back to the server and check the final state.
 */
#include <gtest/gtest.h>

#include "golive/rtmp/client_session.hpp"
#include "golive/rtmp/handshake.hpp"
#include "golive/rtmp/server_session.hpp"

namespace corvalith::golive::rtmp {
namespace {

namespace se = server_event;
namespace ce = client_event;

// A client and a server session wired to each other in memory.
struct Pair {
  // Members are initialised in declaration order, so by the time this body runs the server and
  // both event vectors exist and can take the client's opening packets. The reference `client`
  // points into `made`, so a Pair has to stay where it was built.
  Pair() { take_client(first); }
  std::pair<ClientSession, ClientResults> made = ClientSession::create({.tc_url = "rtmp://127.0.0.1/live"}).value();
  ClientSession& client = made.first;
  ClientResults first = made.second;
  ServerSession server = ServerSession::create({}).value().first;
  std::vector<ServerEvent> server_events;
  std::vector<ClientEvent> client_events;

  // An ASSERT in a void helper leaves only that helper. The test goes on after a failed feed, with
  // fewer events than it expects.
  void to_server(const Bytes& bytes) {
    auto results = server.handle_input(bytes);
    ASSERT_TRUE(results) << results.error().text;
    take_server(*results);
  }
  // Delivery is depth first: a packet's answers, and the events they cause, are handled before the
  // next result of the same batch. Event order in the vectors follows from that.
  void take_server(const ServerResults& results) {
    for (const auto& r : results) {
      if (const auto* p = std::get_if<OutboundPacket>(&r)) to_client(p->bytes);
      if (const auto* e = std::get_if<ServerEvent>(&r)) server_events.push_back(*e);
    }
  }
  void to_client(const Bytes& bytes) {
    auto results = client.handle_input(bytes);
    ASSERT_TRUE(results) << results.error().text;
    take_client(*results);
  }
  void take_client(const ClientResults& results) {
    for (const auto& r : results) {
      if (const auto* p = std::get_if<OutboundPacket>(&r)) to_server(p->bytes);
      if (const auto* e = std::get_if<ClientEvent>(&r)) client_events.push_back(*e);
    }
  }
  // Wraps the single result in a list so that it takes the same route as the results of
  // handle_input.
  void client_sends(const std::expected<ClientResult, SessionError>& r) {
    ASSERT_TRUE(r);
    take_client(ClientResults{*r});
  }
};

TEST(RtmpHandshake, BothSidesFinishAndKeepWhatFollowed) {
  Handshake client(HandshakeRole::Client);
  Handshake server(HandshakeRole::Server);
  auto s1 = server.feed(client.opening());
  ASSERT_TRUE(s1);
  const auto& answer = std::get<HandshakeProgress>(*s1).reply;
  // The server's answer is one version byte followed by two blocks of kHandshakeSize, its own and
  // its echo of the client's.
  ASSERT_EQ(answer.size(), 1 + 2 * kHandshakeSize);
  auto c = client.feed(answer);
  ASSERT_TRUE(c);
  Bytes c2 = std::get<HandshakeDone>(*c).reply;
  c2.push_back(0x42);  // the first chunk byte arrives in the same read
  auto s2 = server.feed(c2);
  ASSERT_TRUE(s2);
  // Bytes past the end of the handshake have to come back in `rest`, or the first chunk of the
  // session would be lost.
  EXPECT_EQ(std::get<HandshakeDone>(*s2).rest, Bytes{0x42});
  Handshake other(HandshakeRole::Server);
  // Three bytes are enough for the refusal; the server doesn't wait for a full handshake block.
  EXPECT_FALSE(other.feed(Bytes{'G', 'E', 'T'})) << "an HTTP request is no RTMP";
}

TEST(RtmpSessions, APublisherConnectsPublishesAndSendsItsStream) {
  Pair p;
  p.client_sends(p.client.request_connection("live"));
  ASSERT_EQ(p.server_events.size(), 1U);
  const auto connect = std::get<se::ConnectRequested>(p.server_events[0]);
  EXPECT_EQ(connect.app, "live");
  p.take_server(p.server.accept_request(connect.request_id).value());
  ASSERT_EQ(p.client_events.size(), 1U);
  EXPECT_TRUE(std::holds_alternative<ce::ConnectionAccepted>(p.client_events[0]));

  p.client_sends(p.client.request_publishing("key123"));
  // The last event is read because the exchange before the publish request may have added others.
  const auto publish = std::get<se::PublishRequested>(p.server_events.back());
  EXPECT_EQ(publish.stream_key, "key123");
  EXPECT_EQ(publish.mode, "live");
  p.take_server(p.server.accept_request(publish.request_id).value());
  EXPECT_TRUE(std::holds_alternative<ce::PublishAccepted>(p.client_events.back()));
  EXPECT_TRUE(p.client.publishing());

  p.to_server(p.client.publish_metadata({.width = 1280, .height = 720, .encoder = "test"}).bytes);
  // 9000 bytes don't fit in one chunk of the initial 128, so this also checks that a message split
  // into chunks comes back as one.
  p.to_server(p.client.publish_video(40, Bytes(9000, 0x17)).bytes);
  // 0x2000000 is above 0xFFFFFF, the largest value of the 24-bit timestamp field, so it has to
  // travel in the extended timestamp.
  p.to_server(p.client.publish_audio(0x2000000, Bytes{0xAF, 0x01, 0x21}).bytes);
  p.to_server(p.client.finish_publishing().bytes);
  const auto n = p.server_events.size();
  // Guards the unsigned subtractions below: with fewer than four events, n - 4 would wrap round.
  // Counting from the end skips the connect and publish events.
  ASSERT_GE(n, 4U);
  EXPECT_EQ(std::get<se::MetadataChanged>(p.server_events[n - 4]).metadata.width, 1280.0);
  const auto& video = std::get<se::VideoData>(p.server_events[n - 3]);
  EXPECT_EQ(video.timestamp, 40U);
  EXPECT_EQ(video.data->size(), 9000U);
  EXPECT_EQ(std::get<se::AudioData>(p.server_events[n - 2]).timestamp, 0x2000000U);
  EXPECT_TRUE(std::holds_alternative<se::PublishFinished>(p.server_events[n - 1]));
}

TEST(RtmpSessions, RejectionsReachTheClientWithTheirTexts) {
  Pair p;
  p.client_sends(p.client.request_connection("other"));
  const auto connect = std::get<se::ConnectRequested>(p.server_events[0]);
  p.take_server(p.server.reject_request(connect.request_id, "NetConnection.Connect.Rejected", "Unknown application").value());
  EXPECT_EQ(std::get<ce::ConnectionRejected>(p.client_events.back()).description, "Unknown application");

  Pair q;
  q.client_sends(q.client.request_connection("live"));
  q.take_server(q.server.accept_request(std::get<se::ConnectRequested>(q.server_events[0]).request_id).value());
  q.client_sends(q.client.request_publishing("wrong"));
  const auto publish = std::get<se::PublishRequested>(q.server_events.back());
  q.take_server(q.server.reject_request(publish.request_id, "NetStream.Publish.BadName", "Wrong stream key").value());
  EXPECT_EQ(std::get<ce::UnhandledStatus>(q.client_events.back()).code, "NetStream.Publish.BadName");
  // The rejection above used up the request id, so a second answer to it has to fail.
  EXPECT_FALSE(q.server.accept_request(publish.request_id)) << "a request is answered once";
}

TEST(RtmpSessions, TheServerAcknowledgesOnceThePeersWindowIsFull) {
  ServerSession server = ServerSession::create({}).value().first;
  SessionCore peer({});
  Bytes wire;
  peer.send_window_ack_size(wire, 1000);
  auto first = server.handle_input(wire);
  ASSERT_TRUE(first);
  // The window message alone is far below 1000 bytes, so nothing is due yet.
  EXPECT_TRUE(first->empty());
  Bytes media;
  // At the default chunk size the 2000 bytes go out as 16 chunks (15 full ones and one of 80),
  // taking the total past the window of 1000.
  peer.send(media, 6, kVideo, 1, 0, Bytes(2000, 0));
  auto second = server.handle_input(media);
  ASSERT_TRUE(second);
  ASSERT_FALSE(second->empty());
  const auto* ack = std::get_if<OutboundPacket>(&second->front());
  ASSERT_TRUE(ack);
  ChunkReader reader;
  auto messages = reader.feed(ack->bytes);
  ASSERT_TRUE(messages && messages->size() == 1);
  EXPECT_EQ((*messages)[0].type, kAcknowledgement);
  // The acknowledged number counts every byte received so far, chunk headers and the earlier
  // control message included, not only payload.
  EXPECT_EQ(be32((*messages)[0].payload, 0), wire.size() + media.size());
}

}  // namespace
}  // namespace corvalith::golive::rtmp
