/*
 * Joins two endpoints in memory, with no sockets, and checks that a matching fingerprint gives
 * both sides usable SRTP keys and a wrong one ends in a failure. Both tests start the endpoints
 * with each side's expected fingerprint and then let shake() carry the datagrams.
 */
#include "golive/webrtc/dtls.hpp"

#include <gtest/gtest.h>

#include "golive/webrtc/srtp_session.hpp"

namespace corvalith::golive {
namespace {

// Runs the two sides' datagrams into each other until both are done or stuck.
void shake(DtlsEndpoint& client, DtlsEndpoint& server) {
  // The client's first tick produces the opening flight; the server has nothing to send until that
  // arrives.
  auto to_server = client.on_tick(std::chrono::steady_clock::now());
  // The limit of 20 rounds ends the loop if the handshake stalls, since no later tick repeats a
  // flight here.
  for (int round = 0; round < 20 && !(client.done() && server.done()); ++round) {
    std::vector<Bytes> to_client;
    for (const auto& d : to_server) {
      for (auto& r : server.on_datagram(d)) to_client.push_back(std::move(r));
    }
    to_server.clear();
    for (const auto& d : to_client) {
      for (auto& r : client.on_datagram(d)) to_server.push_back(std::move(r));
    }
    if (client.failure() || server.failure()) return;
  }
}

TEST(Dtls, BothSidesExportMirroredSrtpKeysThatProtectAndUnprotect) {
  auto client = DtlsEndpoint::create().value();
  auto server = DtlsEndpoint::create().value();
  EXPECT_EQ(client.fingerprint().size(), 32U * 3 - 1);
  client.start(true, server.fingerprint());
  server.start(false, client.fingerprint());
  shake(client, server);
  ASSERT_TRUE(client.done()) << client.failure().value_or("");
  ASSERT_TRUE(server.done()) << server.failure().value_or("");
  // What one side sends with, the other must receive with, so the pairs are compared crosswise.
  EXPECT_EQ(client.keys()->local, server.keys()->remote);
  EXPECT_EQ(client.keys()->remote, server.keys()->local);
  EXPECT_EQ(client.keys()->local.size(), 30U);

  auto out = SrtpSession::outbound(client.keys()->local);
  auto in = SrtpSession::inbound(server.keys()->remote);
  ASSERT_TRUE(out && in);
  // A receiver report: V=2, PT 201, length 1, the sender's SSRC.
  const Bytes rtcp{0x80, 201, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78};
  const auto protected_rtcp = out->protect_rtcp(rtcp);
  ASSERT_TRUE(protected_rtcp);
  EXPECT_NE(*protected_rtcp, rtcp);
  EXPECT_EQ(in->unprotect_rtcp(*protected_rtcp), rtcp);
  auto tampered = *protected_rtcp;
  // Byte 5 lies in the SSRC, which SRTCP leaves readable but covers with its tag.
  tampered[5] ^= 1;
  EXPECT_FALSE(in->unprotect_rtcp(tampered)) << "the authentication tag fails";
}

TEST(Dtls, ACertificateThatIsntTheAnswersFingerprintFails) {
  auto client = DtlsEndpoint::create().value();
  auto server = DtlsEndpoint::create().value();
  auto stranger = DtlsEndpoint::create().value();
  // Only the client is given a wrong fingerprint, so the failure must come from its own check.
  client.start(true, stranger.fingerprint());
  server.start(false, client.fingerprint());
  shake(client, server);
  EXPECT_FALSE(client.done());
  EXPECT_EQ(client.failure(), "the peer's certificate doesn't match its fingerprint");
}

}  // namespace
}  // namespace corvalith::golive
