// The RIST main profile: RTP and RTCP carried in GRE over UDP, encrypted with
// AES in counter mode under a key derived from the passphrase (or, after a
// login, from the session key), and the round trip read from echo answers.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>

#include "golive/crypto/crypto.hpp"
#include "golive/direct/direct_target.hpp"

namespace corvalith::golive {

inline constexpr std::uint16_t kGreRist = 0x88B6;
inline constexpr std::uint16_t kGreEapol = 0x888E;
inline constexpr std::uint16_t kGreKeepalive = 0xCCE0;

struct RistCrypto {
  Bytes passphrase;
  std::array<std::uint8_t, 4> nonce{};
  Bytes key;  // for what this side sends
  std::size_t key_size = 32;
  struct Derived {
    Bytes key;
    std::size_t size = 0;
    std::array<std::uint8_t, 4> nonce{};
    std::chrono::steady_clock::time_point at;
  };
  std::mutex rx_lock;
  std::optional<Derived> rx_cache;  // the last key derived for a peer's nonce
};

struct SrpClient;

// One RIST connection's main-profile state, shared by its tasks.
struct RistMainSession {
  bool login = false;
  Bytes username;
  Bytes password;
  std::optional<Bytes> shared_passphrase;
  std::mutex login_lock;
  std::shared_ptr<SrpClient> srp;
  bool has_session_key = false;
  std::array<std::uint8_t, 32> session_key{};
  bool authenticated = false;

  mutable std::shared_mutex crypto_lock;
  std::shared_ptr<RistCrypto> crypto;
  mutable std::shared_mutex session_crypto_lock;
  std::shared_ptr<RistCrypto> session_crypto;

  std::atomic<std::uint32_t> next_seq{0};
};

// None for the simple profile.
[[nodiscard]] std::shared_ptr<RistMainSession> new_rist_main_session(std::string_view key, const DirectTarget& target);
[[nodiscard]] std::shared_ptr<RistCrypto> new_rist_crypto(ByteView passphrase, std::size_t key_size);
// PBKDF2-HMAC-SHA-256, 1,024 iterations, the nonce as salt.
[[nodiscard]] Bytes derive_rist_key(ByteView passphrase, ByteView salt, std::size_t length);
// AES-CTR with the counter block: the sequence number, then 12 zeros.
void rist_ctr_apply(ByteView key, std::uint32_t seq, std::span<std::uint8_t> bytes);

[[nodiscard]] Bytes build_rist_packet(RistMainSession& session, std::uint16_t source_port,
                                      std::uint16_t destination_port, ByteView packet);
// The RTP or RTCP packet inside, or none for anything malformed, foreign or undecryptable.
[[nodiscard]] std::optional<Bytes> parse_rist_packet(RistMainSession& session, ByteView datagram);
// A login frame (never encrypted) with the next sequence number.
[[nodiscard]] Bytes wrap_eapol_frame(RistMainSession& session, ByteView frame);

// The round trip of the first RIST echo response in an RTCP compound.
[[nodiscard]] std::optional<std::chrono::microseconds> rist_echo_rtt(ByteView compound);

}  // namespace corvalith::golive
