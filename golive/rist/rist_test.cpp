/*
 * Checks the resend requests, GRE framing, echo timing and login of the RIST code against bytes
 * built by hand and against a second session standing in for the peer. For the login, a small SRP
 * server computes the shared key by its own formula, so agreement shows that both sides'
 * arithmetic fits. Steps within a test build on each other: a session keeps its cached receive key
 * and its login progress from one call to the next. The 12 ms sleeps let the real 10 ms gap
 * between key derivations pass.
 */
#include <gtest/gtest.h>

#include <thread>

#include "golive/rist/rist_login.hpp"
#include "golive/rist/rist_session.hpp"
#include "golive/rist/rtcp.hpp"

namespace corvalith::golive {
namespace {

// Builds one RTCP packet. The length field is the packet's words less one, and since the header is
// itself one word, that equals the number of words passed in.
Bytes rtcp(std::uint8_t count, std::uint8_t type, std::vector<std::uint32_t> words) {
  Bytes d{static_cast<std::uint8_t>(0x80 | count), type};
  put_u16(d, static_cast<std::uint32_t>(words.size()));
  for (auto w : words) put_u32(d, w);
  return d;
}

constexpr std::uint32_t kRist = 0x52495354;  // "RIST"

TEST(RistNack, RangeAndGenericForms) {
  std::vector<std::uint16_t> want{100, 65535, 0, 1};
  // In the range form the high half is the first number and the low half says how many more
  // follow: 65535 with 2 more runs over the wrap to 0 and 1, and 100 with 0 more stands alone.
  Bytes d = rtcp(0, 204, {1, kRist, 100 << 16 | 0, 65535U << 16 | 2});
  EXPECT_EQ(rist_nack_seqs(d), want);
  // A range is cut off after 512 further numbers: 7 with 1,000 more ends at 519, which makes 513
  // in all.
  const auto big = rist_nack_seqs(rtcp(0, 204, {1, kRist, 7U << 16 | 1000}));
  ASSERT_EQ(big.size(), 513U);
  EXPECT_EQ(big.back(), 519);
  // The generic form has a bit mask in the low half, where bit n asks for the number n + 1 further
  // on: 0x0005 sets bits 0 and 2, so 10 brings 11 and 13.
  EXPECT_EQ(rist_nack_seqs(rtcp(1, 205, {1, 2, 10U << 16 | 0x0005})), (std::vector<std::uint16_t>{10, 11, 13}));
  EXPECT_TRUE(rist_nack_seqs(rtcp(0, 204, {1, 0x4F544852, 5U << 16})).empty()) << "another APP name";
  EXPECT_TRUE(rist_nack_seqs(rtcp(2, 205, {1, 2, 10U << 16})).empty()) << "another FMT";
  // The packet has 20 bytes, but a length of 9 claims 40; the requests that are really there must
  // still be read.
  Bytes cut = rtcp(1, 205, {1, 2, 10U << 16, 20U << 16});
  cut[3] = 9;  // claims more than there is
  EXPECT_EQ(rist_nack_seqs(cut), (std::vector<std::uint16_t>{10, 20}));
  Bytes ended{0, 0, 0, 0};
  put_bytes(ended, rtcp(1, 205, {1, 2, 10U << 16}));
  EXPECT_TRUE(rist_nack_seqs(ended).empty()) << "a zero word ends the walk";
}

// Dereferences the parse result unchecked, so the query must be one that parses.
DirectTarget rist_target(const std::string& query) { return *parse_direct_target("rist://h:1968" + query); }

TEST(RistMainSession, FramesCarryTheirKeyBitsAndReadBackAsSent) {
  EXPECT_FALSE(new_rist_main_session("", rist_target(""))) << "the simple profile has no session";
  const auto s128 = new_rist_main_session("correct horse", rist_target("?aes-type=128"));
  ASSERT_TRUE(s128 && s128->crypto);
  EXPECT_EQ(s128->crypto->key.size(), 16U);
  const Bytes packet{0x80, 33, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42};
  // The last number before the wrap, so the second packet must carry 0.
  s128->next_seq = 0xFFFFFFFF;
  const Bytes a = build_rist_packet(*s128, 1000, 1968, packet);
  const Bytes b = build_rist_packet(*s128, 1000, 1968, packet);
  EXPECT_EQ(a[0], 0x30);
  EXPECT_EQ(a[1], 0x08);
  // The number follows four header bytes and the four of the nonce; the ports fill bytes 12 to 15,
  // and the packet starts at 16.
  EXPECT_EQ(be32(a, 8), 0xFFFFFFFFU);
  EXPECT_EQ(be32(b, 8), 0U) << "the sequence wraps";
  EXPECT_NE(Bytes(a.begin() + 16, a.end()), packet) << "encrypted";
  // The receiving side of the same passphrase reads it back (the nonce in the header keys it).
  auto other = new_rist_main_session("correct horse", rist_target("?aes-type=128"));
  const auto back = parse_rist_packet(*other, a);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, packet);

  const auto s256 = new_rist_main_session("correct horse", rist_target(""));
  EXPECT_EQ(build_rist_packet(*s256, 1, 2, packet)[1], 0x48);
  std::this_thread::sleep_for(std::chrono::milliseconds(12));  // one derivation per 10 ms
  EXPECT_TRUE(parse_rist_packet(*other, build_rist_packet(*s256, 1, 2, packet))) << "0x40 in byte 1 means a 32-byte key";
  // The main profile without a key has no crypto context, so frames go out with the plain
  // eight-byte header.
  auto plain = new_rist_main_session("", rist_target("?profile=1"));
  const Bytes clear = build_rist_packet(*plain, 1, 2, packet);
  EXPECT_EQ(clear[0], 0x10);
  EXPECT_TRUE(parse_rist_packet(*plain, clear));
  EXPECT_FALSE(parse_rist_packet(*other, clear)) << "no clear frames once a passphrase is set";
  EXPECT_FALSE(parse_rist_packet(*plain, Bytes{0x80, 0x00, 0x88, 0xB6, 0x00, 0x00})) << "a checksum flag on a cut header";
}

TEST(RistMainSession, ANewPeerNonceWithinTenMillisecondsIsDropped) {
  auto sender_a = new_rist_main_session("correct horse", rist_target(""));
  auto sender_b = new_rist_main_session("correct horse", rist_target(""));
  auto receiver = new_rist_main_session("correct horse", rist_target(""));
  const Bytes packet{0x80, 33, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 42};
  // Built first, so that only the receiver's work falls inside its 10 ms.
  const Bytes a1 = build_rist_packet(*sender_a, 1, 2, packet), a2 = build_rist_packet(*sender_a, 1, 2, packet);
  const Bytes b1 = build_rist_packet(*sender_b, 1, 2, packet);
  ASSERT_TRUE(parse_rist_packet(*receiver, a1));
  ASSERT_TRUE(parse_rist_packet(*receiver, a2)) << "the cached key";
  EXPECT_FALSE(parse_rist_packet(*receiver, b1));
  // The refused nonce left the cache and its time untouched, so the gap still counts from the
  // derivation for a1.
  std::this_thread::sleep_for(std::chrono::milliseconds(12));
  EXPECT_TRUE(parse_rist_packet(*receiver, build_rist_packet(*sender_b, 1, 2, packet)));
  // The nine bytes after the header are just enough for a keep-alive, so only the leading 5 can
  // get it refused.
  Bytes keepalive{0x10, 0x08, 0xCC, 0xE0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 1};
  auto clear = new_rist_main_session("", rist_target("?profile=1"));
  EXPECT_FALSE(parse_rist_packet(*clear, keepalive)) << "a keep-alive must begin with a zero byte";
}

TEST(RistEcho, RoundTripLessTheProcessingDelay) {
  const auto reply = [](std::uint64_t ntp, std::uint32_t delay) {
    Bytes d{0x83, 204, 0, 5, 0, 0, 0, 1, 'R', 'I', 'S', 'T'};
    put_u64(d, ntp);
    put_u32(d, delay);
    return d;
  };
  // A fifth of a second in NTP units of 1/2^32 seconds.
  const std::uint64_t two_hundred_ms = (std::uint64_t{1} << 32) / 5;
  const auto rtt = rist_echo_rtt(reply(ntp_now() - two_hundred_ms, 50000));
  ASSERT_TRUE(rtt);
  // The 5 ms of tolerance cover the time that passes between the two clock readings.
  EXPECT_NEAR(static_cast<double>(rtt->count()), 150000.0, 5000.0);
  // 200 ms less a reported delay of 900 ms would be negative, so the result is zero.
  EXPECT_EQ(rist_echo_rtt(reply(ntp_now() - two_hundred_ms, 900000)), std::chrono::microseconds(0));
  EXPECT_FALSE(rist_echo_rtt(reply(ntp_now() + two_hundred_ms, 0))) << "from the future";
  EXPECT_FALSE(rist_echo_rtt(reply(ntp_now() - (std::uint64_t{61} << 32), 0))) << "a minute or more";
  const Bytes request = rist_echo_request(7);
  EXPECT_EQ(request.size(), 24U);
  EXPECT_FALSE(rist_echo_rtt(request)) << "a request is no answer";
}

// The receiver's side of SRP-6a, worked out the other way round (S = (A·v^u)^b).
struct SrpServer {
  // Must be the same prime as the login code's built-in group, because the test's challenge names
  // no group.
  BigNum n = *BigNum::from_hex(
      "AC6BDB41324A9A9BF166DE5E1389582FAF72B6651987EE07FC3192943DB56050A37329CBB4A099ED8193E0757767A13DD52312AB4B03310D"
      "CD7F48A9DA04FD50E8083969EDB767B0CF6095179A163AB3661A05FBD5FAAAE82918A9962F0B93B855F97993EC975EEAA80D740ADBF4FF74"
      "7359D041D5C33EA71D281E446B14773BCA97B43A23FB801676BD207A436C6481F1D2B9078717461A5B9D32E688F87748544523B524B0D57D"
      "5EA77A2775D2ECFA032CFBDBF52FB3786160279004E57AE6AF874E7303CE53299CCC041C7BC308D82A5698F3A8D0C38271AE35F8E9DBFBB6"
      "94B5C803D89F7AE435DE236D525F54759B65E372FCD68EF20FA7111F9E4AFF73");
  BigNum g = BigNum::of(2);
  Bytes salt{1, 2, 3, 4, 5, 6, 7, 8};
  // A fixed private value, so the server side works out the same in each run.
  BigNum b{Bytes(32, 7)};
  BigNum v;
  BigNum B;

  // Derives the verifier v from the salt, user and password, then the public value B, which hides
  // g^b behind k times v.
  SrpServer(ByteView user, ByteView password) {
    const std::size_t m = n.byte_length();
    const BigNum x(sha256_of_parts({salt, sha256_of_parts({user, text_bytes(":"), password})}));
    v = mod_exp(g, x, n);
    // Both numbers are padded to the length of n before hashing; a side that left out the padding
    // would get another k and so another key.
    const BigNum k(sha256_of_parts({*to_fixed_be(n, m), *to_fixed_be(g, m)}));
    B = mod(add(multiply(k, v), mod_exp(g, b, n)), n);
  }
  Sha256 key_for(const BigNum& A) const {
    const std::size_t m = n.byte_length();
    const BigNum u(sha256_of_parts({*to_fixed_be(A, m), *to_fixed_be(B, m)}));
    // With A = g^a and v = g^x this is g^((a + ux)b), the value the client reaches from B and its
    // password. For a = 3, u = 2, x = 5 and b = 4, both sides get g^52.
    const BigNum S = mod_exp(mod(multiply(A, mod_exp(v, u, n)), n), b, n);
    return sha256_of_parts({S.bytes()});
  }
};

// Builds a request of type 19 as the receiver would send it. The version goes in afterwards as the
// frame's first byte, so a test can pose as an older receiver.
Bytes eap_request(std::uint8_t id, std::uint8_t subtype, ByteView data, std::uint8_t version = 3) {
  Bytes body{19, subtype};
  put_bytes(body, data);
  Bytes f = build_eap_packet(1, id, body);
  f[0] = version;
  return f;
}

TEST(RistLogin, TheWholeSrpExchangeAgainstAReceiversSide) {
  auto s = new_rist_main_session("hunter2", rist_target("?username=alice"));
  ASSERT_TRUE(s && s->login);
  const SrpServer server(text_bytes("alice"), text_bytes("hunter2"));

  Bytes identity_req = build_eap_packet(1, 9, Bytes{1});
  auto identity = rist_login_step(*s, identity_req);
  ASSERT_TRUE(identity && identity->size() == 1);
  // Eight bytes of GRE header and four of EAPOL come before the EAP packet, so its code is at 8 +
  // 4, its identifier at 8 + 5 and its type at 8 + 8.
  const Bytes& frame = (*identity)[0];
  EXPECT_EQ(be16(frame, 2), kGreEapol);
  EXPECT_EQ(frame[8 + 5], 9) << "the request's identifier";
  EXPECT_EQ(Bytes(frame.begin() + 8 + 8, frame.end()), (Bytes{1, 'a', 'l', 'i', 'c', 'e'}));

  Bytes challenge;
  put_u16(challenge, 0);
  put_u16(challenge, static_cast<std::uint32_t>(server.salt.size()));
  put_bytes(challenge, server.salt);
  put_u16(challenge, 0);  // no group: the built-in one
  EXPECT_EQ(rist_login_step(*s, eap_request(1, 1, challenge, 2)).error(),
            "The receiver runs a librist too old for this login (before 0.2.16).");
  // The same challenge passes with version 3, so the refusal above left the session usable.
  auto a = rist_login_step(*s, eap_request(1, 1, challenge));
  ASSERT_TRUE(a && a->size() == 1) << (a ? "" : a.error());
  const Bytes& a_frame = (*a)[0];
  // A starts after the type and subtype bytes, at 8 + 10.
  const BigNum A(ByteView(a_frame).subspan(8 + 10));
  auto m1 = rist_login_step(*s, eap_request(2, 2, server.B.bytes()));
  ASSERT_TRUE(m1 && m1->size() == 1) << (m1 ? "" : m1.error());
  // The server derives its key from the A it was sent alone, never from the client's private
  // value.
  const Sha256 key = server.key_for(A);
  EXPECT_TRUE(std::equal(key.begin(), key.end(), s->session_key.begin())) << "both sides agree on the key";
  ASSERT_TRUE(s->session_crypto) << "the session key decrypts what the receiver sends";

  // Four bytes, then a 32-byte proof: 36 is the full length, so the 35 bytes tried next are one
  // short.
  Bytes bad_proof(4, 0);
  put_bytes(bad_proof, Bytes(32, 0));
  EXPECT_EQ(rist_login_step(*s, eap_request(3, 3, bad_proof)).error(),
            "The receiver couldn't prove it knows the password: check the username and password.");
  EXPECT_EQ(rist_login_step(*s, eap_request(3, 3, Bytes(35, 0))).error(), "a short proof");
  // The proof has failed, so the session isn't authenticated; the answer is a frame to send back
  // with code 4, a failure, and not an error.
  Bytes too_early = eap_request(4, 16, {});
  auto refused = rist_login_step(*s, too_early);
  ASSERT_TRUE(refused && refused->size() == 1);
  EXPECT_EQ((*refused)[0][8 + 4], 4) << "a passphrase request before the proof gets a failure";
  EXPECT_EQ(rist_login_step(*s, build_eap_packet(4, 5, {})).error(), "The receiver refused the username or password.");
}

TEST(RistLogin, BadGroupsSaltsAndKeys) {
  auto s = new_rist_main_session("pw", rist_target("?username=u"));
  EXPECT_EQ(rist_login_step(*s, eap_request(1, 2, Bytes{1})).error(), "a key before the challenge");
  // The salt is acceptable here, so the refusal must come from the group: generator 2 with a
  // modulus of only 64 bytes.
  Bytes small_group;
  put_u16(small_group, 0);
  put_u16(small_group, 4);
  put_bytes(small_group, Bytes{1, 2, 3, 4});
  put_u16(small_group, 1);
  put_u8(small_group, 2);
  put_bytes(small_group, Bytes(64, 0xFF));
  EXPECT_EQ(rist_login_step(*s, eap_request(1, 1, small_group)).error(), "the receiver's group doesn't look right");
  Bytes long_salt;
  put_u16(long_salt, 0);
  put_u16(long_salt, 65);
  put_bytes(long_salt, Bytes(65, 1));
  // No group is given, so only the 65-byte salt can be at fault.
  put_u16(long_salt, 0);
  EXPECT_EQ(rist_login_step(*s, eap_request(1, 1, long_salt)).error(), "the receiver's salt doesn't look right");
  // A good challenge is needed first, because the server's key is only looked at after one; it
  // also creates the srp state read below.
  Bytes fine;
  put_u16(fine, 0);
  put_u16(fine, 4);
  put_bytes(fine, Bytes{1, 2, 3, 4});
  put_u16(fine, 0);
  ASSERT_TRUE(rist_login_step(*s, eap_request(1, 1, fine)));
  // N is zero modulo itself, and SRP must refuse such a B because the shared secret would no
  // longer depend on the exchange.
  EXPECT_EQ(rist_login_step(*s, eap_request(2, 2, s->srp->n.bytes())).error(), "the receiver's answer doesn't add up")
      << "B equal to N";
  EXPECT_EQ(rist_login_step(*s, eap_request(2, 2, Bytes(300, 1))).error(), "the receiver's answer doesn't add up");
  // Without a username the session has a passphrase but no login, so requests get an empty list of
  // answers and not an error.
  auto none = new_rist_main_session("pw", rist_target(""));
  EXPECT_TRUE(rist_login_step(*none, build_eap_packet(1, 1, Bytes{1}))->empty()) << "no login configured";
  EXPECT_FALSE(none->session_crypto);
}

TEST(EapolPayload, TheFrameAfterTheGreHeader) {
  // With no flags the header is four bytes, and an empty frame still counts as a result.
  EXPECT_EQ(eapol_payload(Bytes{0x00, 0x00, 0x88, 0x8E}), Bytes{});
  // 0x90 sets the checksum and sequence flags, which add four bytes each: the header is 12 bytes
  // long and the frame is the single 3.
  Bytes twelve{0x90, 0x00, 0x88, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 3};
  EXPECT_EQ(eapol_payload(twelve), Bytes{3});
  // The key flag marks an encrypted frame, which a login frame can't be; the next case has the
  // wrong protocol number.
  EXPECT_FALSE(eapol_payload(Bytes{0x20, 0x00, 0x88, 0x8E, 0, 0, 0, 0}));
  EXPECT_FALSE(eapol_payload(Bytes{0x10, 0x00, 0x88, 0xB6, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace corvalith::golive
