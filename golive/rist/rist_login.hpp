// The RIST main profile's login: EAP over EAPoL in GRE frames, answering the
// receiver's requests with SRP-6a over SHA-256, so that the password (the
// destination's key) is proven without being sent. The login also yields a
// session key that decrypts what the receiver sends when no passphrase is set.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "golive/crypto/crypto.hpp"
#include "golive/rist/rist_session.hpp"

namespace corvalith::golive {

struct SrpClient {
  BigNum n;
  BigNum g;
  BigNum salt;
  BigNum a;
  BigNum A;
  Sha256 K{};
  Sha256 M1{};
};

struct SrpGroup {
  Bytes modulus;
  Bytes generator;
};

// The EAPoL frame of an EAP packet: version 3, type 0, the lengths, then the data.
[[nodiscard]] Bytes build_eap_packet(std::uint8_t code, std::uint8_t identifier, ByteView data);

// Datagrams to send back, or the message that ends the login.
[[nodiscard]] std::expected<std::vector<Bytes>, std::string> rist_login_step(RistMainSession& session, ByteView frame);

[[nodiscard]] std::expected<SrpClient, std::string> srp_start(const std::optional<SrpGroup>& group, ByteView salt,
                                                             ByteView random32);
[[nodiscard]] Bytes srp_public_bytes(const SrpClient& client);
[[nodiscard]] std::expected<std::pair<Sha256, Sha256>, std::string> srp_answer_server_key(SrpClient& client,
                                                                                          ByteView server_key,
                                                                                          ByteView username,
                                                                                          ByteView password);
[[nodiscard]] bool srp_check_server_proof(const SrpClient& client, ByteView proof);

// "the receiver's answer doesn't add up"
[[nodiscard]] std::string bad_answer_error();

// The EAPoL frame of a GRE datagram of type 0x888E, or none.
[[nodiscard]] std::optional<Bytes> eapol_payload(ByteView datagram);

}  // namespace corvalith::golive
