// DTLS 1.2 for WebRTC on OpenSSL, without I/O: a certificate made for the
// session (its SHA-256 fingerprint goes into the offer), the handshake fed the
// datagrams that arrive, the peer's certificate checked against the
// fingerprint of its answer, and the SRTP keys exported from the handshake.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

// The keys of SRTP_AES128_CM_SHA1_80: a 16-byte key and a 14-byte salt each way.
struct SrtpKeys {
  Bytes local;   // key then salt, for what this side sends
  Bytes remote;  // for what the peer sends
};

class DtlsEndpoint {
 public:
  // A fresh certificate (ECDSA P-256).
  [[nodiscard]] static std::expected<DtlsEndpoint, std::string> create();
  DtlsEndpoint(DtlsEndpoint&&) noexcept;
  DtlsEndpoint& operator=(DtlsEndpoint&&) noexcept;
  ~DtlsEndpoint();

  // "AB:CD:…" of the certificate's SHA-256.
  [[nodiscard]] const std::string& fingerprint() const;

  // Client (we start) or server (we answer), and the fingerprint the peer's
  // certificate must have.
  void start(bool client, std::string peer_fingerprint);
  [[nodiscard]] std::vector<Bytes> on_datagram(ByteView datagram);
  // Retransmits when the handshake's timer ran out.
  [[nodiscard]] std::vector<Bytes> on_tick(std::chrono::steady_clock::time_point now);
  [[nodiscard]] bool done() const { return keys_.has_value(); }
  [[nodiscard]] const std::optional<SrtpKeys>& keys() const { return keys_; }
  [[nodiscard]] const std::optional<std::string>& failure() const { return failure_; }

 private:
  struct State;
  explicit DtlsEndpoint(std::unique_ptr<State> state);
  std::vector<Bytes> drain();
  void advance();

  std::unique_ptr<State> s_;
  std::optional<SrtpKeys> keys_;
  std::optional<std::string> failure_;
};

}  // namespace corvalith::golive
