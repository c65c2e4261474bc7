/*
 * Puts outgoing RTP and RTCP packets into numbered GRE frames, encrypted when a passphrase is set,
 * takes incoming frames apart again, and reads the round trip from echo answers. Sending uses one
 * key, derived when the context is made, while receiving derives a key for the nonce in the peer's
 * header and caches it. Outgoing frames, login frames included, draw their number from next_seq,
 * and for encrypted ones that number also starts the cipher's counter. Tasks share a session, so
 * the crypto pointers are read under their shared locks.
 */
#include "golive/rist/rist_session.hpp"

#include <random>

#include "base/text/whitespace.hpp"
#include "golive/direct/rist_options.hpp"
#include "golive/rist/rtcp.hpp"

namespace corvalith::golive {
namespace {

constexpr unsigned kIterations = 1024;
// A derivation costs 1,024 PBKDF2 rounds, so changing nonces may cause at most one per gap.
constexpr auto kDeriveGap = std::chrono::milliseconds(10);
constexpr std::int64_t kMaxRttUs = 59'999'999;

std::uint64_t fast_random() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator();
}

}  // namespace

Bytes derive_rist_key(ByteView passphrase, ByteView salt, std::size_t length) {
  return pbkdf2_sha256(passphrase, salt, kIterations, length);
}

// Counter mode is its own inverse, so the same call encrypts and decrypts, in place.
void rist_ctr_apply(ByteView key, std::uint32_t seq, std::span<std::uint8_t> bytes) {
  Bytes block;
  put_u32(block, seq);
  block.resize(16, 0);
  AesCtr cipher(key, block);
  cipher.apply(bytes);
}

std::shared_ptr<RistCrypto> new_rist_crypto(ByteView passphrase, std::size_t key_size) {
  auto c = std::make_shared<RistCrypto>();
  c->passphrase.assign(passphrase.begin(), passphrase.end());
  // Redrawn while zero, because parse_rist_packet refuses an all-zero nonce; the values run from 1
  // to 0x7FFFFFFE.
  std::uint32_t nonce = 0;
  while (nonce == 0) nonce = static_cast<std::uint32_t>(fast_random() % 0x7FFFFFFFULL);
  c->nonce = {static_cast<std::uint8_t>(nonce >> 24), static_cast<std::uint8_t>(nonce >> 16),
              static_cast<std::uint8_t>(nonce >> 8), static_cast<std::uint8_t>(nonce)};
  c->key_size = key_size;
  c->key = derive_rist_key(c->passphrase, c->nonce, key_size);
  return c;
}

std::shared_ptr<RistMainSession> new_rist_main_session(std::string_view key, const DirectTarget& t) {
  if (!rist_uses_main_profile(key, t)) return nullptr;
  auto s = std::make_shared<RistMainSession>();
  const std::string* aes = query_option(t, "aes-type");
  // Only "128" selects 16 bytes; a missing or different value gives 32.
  const std::size_t key_size = aes != nullptr && *aes == "128" ? 16 : 32;
  const auto passphrase = rist_passphrase(key, t);
  if (passphrase) s->crypto = new_rist_crypto(text_bytes(*passphrase), key_size);
  if (const std::string* user = query_option(t, "username"); user && !user->empty()) {
    s->login = true;
    s->username.assign(user->begin(), user->end());
    const std::string_view trimmed = base::trim(key);
    s->password.assign(trimmed.begin(), trimmed.end());
    if (passphrase) s->shared_passphrase = Bytes(passphrase->begin(), passphrase->end());
  }
  s->next_seq.store(static_cast<std::uint32_t>(fast_random()));
  return s;
}

Bytes build_rist_packet(RistMainSession& s, std::uint16_t source_port, std::uint16_t destination_port,
                        ByteView packet) {
  // Atomic, so tasks sending at the same time get different counter blocks; after 0xFFFFFFFF comes
  // 0.
  const std::uint32_t seq = s.next_seq.fetch_add(1);
  // Held to the end, so that the nonce written and the key used come from the same context.
  std::shared_lock lock(s.crypto_lock);
  const RistCrypto* c = s.crypto.get();
  Bytes out;
  out.reserve(packet.size() + 16);
  if (c != nullptr) {
    put_u8(out, 0x30);
    put_u8(out, c->key_size == 32 ? 0x48 : 0x08);
    put_u16(out, kGreRist);
    put_bytes(out, c->nonce);
  } else {
    put_u8(out, 0x10);
    put_u8(out, 0x08);
    put_u16(out, kGreRist);
  }
  put_u32(out, seq);
  // The header stays readable because the receiver needs its nonce and number to decrypt; the
  // ports are encrypted with the packet.
  const std::size_t protected_from = out.size();
  put_u16(out, source_port);
  put_u16(out, destination_port);
  put_bytes(out, packet);
  if (c != nullptr) rist_ctr_apply(c->key, seq, std::span<std::uint8_t>(out).subspan(protected_from));
  return out;
}

Bytes wrap_eapol_frame(RistMainSession& s, ByteView frame) {
  Bytes out{0x10, 0x08};
  put_u16(out, kGreEapol);
  put_u32(out, s.next_seq.fetch_add(1));
  put_bytes(out, frame);
  return out;
}

std::optional<Bytes> parse_rist_packet(RistMainSession& s, ByteView d) {
  if (d.size() < 4 || (d[1] & 0x07) != 0 || (d[0] & 0x40) != 0) return std::nullopt;
  // The checksum flag adds four bytes, which are skipped unread.
  std::size_t at = 4 + ((d[0] & 0x80) ? 4 : 0);
  if (d.size() < at) return std::nullopt;  // a checksum flag on a header cut short
  const bool keyed = (d[0] & 0x20) != 0;
  const bool sequenced = (d[0] & 0x10) != 0;
  std::array<std::uint8_t, 4> nonce{};
  std::uint32_t seq = 0;
  if (keyed) {
    if (d.size() < at + 4) return std::nullopt;
    std::copy(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + 4), nonce.begin());
    at += 4;
  }
  if (sequenced) {
    if (d.size() < at + 4) return std::nullopt;
    seq = be32(d, at);
    at += 4;
  }
  const std::uint16_t protocol = static_cast<std::uint16_t>(be16(d, 2));
  Bytes payload(d.begin() + static_cast<std::ptrdiff_t>(at), d.end());

  std::shared_ptr<RistCrypto> context;
  {
    // Copying the pointer keeps the context alive once the locks are released, so the slow
    // derivation doesn't hold up a change of keys. The passphrase's context wins over the
    // session's.
    std::shared_lock a(s.crypto_lock);
    std::shared_lock b(s.session_crypto_lock);
    context = s.crypto ? s.crypto : s.session_crypto;
  }
  if (!context) {
    if (keyed) return std::nullopt;
  } else {
    if (!keyed || !sequenced || nonce == std::array<std::uint8_t, 4>{}) return std::nullopt;
    const std::size_t size = (d[1] & 0x40) ? 32 : context->key_size;
    Bytes key;
    {
      // Held through the derivation, so tasks receiving the same new nonce derive its key once.
      std::lock_guard lock(context->rx_lock);
      const auto now = std::chrono::steady_clock::now();
      auto& cache = context->rx_cache;
      if (cache && cache->nonce == nonce && cache->size == size) {
        key = cache->key;
      } else {
        // After a derivation at 0 ms, a packet with another nonce is dropped at 4 ms, but at 12 ms
        // it gets its key and replaces the cache entry.
        if (cache && now - cache->at < kDeriveGap) return std::nullopt;
        key = derive_rist_key(context->passphrase, nonce, size);
        cache = RistCrypto::Derived{key, size, nonce, now};
      }
    }
    rist_ctr_apply(key, seq, payload);
  }
  // Four bytes come off here and four more below, so a keep-alive needs a payload of at least
  // nine.
  if (protocol == kGreKeepalive) {
    if (payload.size() <= 3 || payload[0] != 0) return std::nullopt;
    payload.erase(payload.begin(), payload.begin() + 4);
  } else if (protocol != kGreRist) {
    return std::nullopt;
  }
  if (payload.size() < 5) return std::nullopt;
  payload.erase(payload.begin(), payload.begin() + 4);
  return payload;
}

std::optional<std::chrono::microseconds> rist_echo_rtt(ByteView d) {
  std::size_t at = 0;
  while (at + 4 <= d.size()) {
    // The length field counts 32-bit words less one, so 5 means 24 bytes.
    const std::size_t length = be16(d, at + 2);
    const bool echo = (d[at] & 0x1F) == 3 && d[at + 1] == 204 && at + 12 <= d.size() &&
                      std::equal(d.begin() + at + 8, d.begin() + at + 12, "RIST");
    if (echo) {
      if (at + 24 > d.size()) return std::nullopt;
      const std::uint64_t echoed = be64(d, at + 12);
      const std::uint32_t delay = be32(d, at + 20);
      const std::uint64_t now = ntp_now();
      if (now < echoed) return std::nullopt;
      // NTP time counts in 1/2^32 seconds, and the product can outgrow 64 bits. A gap of
      // 858,993,459 units gives 199,999 µs; less a delay of 50,000 µs, the round trip is 149,999
      // µs.
      const unsigned __int128 diff = static_cast<unsigned __int128>(now - echoed) * 1'000'000;
      const std::uint64_t us = std::min<unsigned __int128>(diff >> 32, 0xFFFFFFFFULL);
      const std::int64_t rtt = static_cast<std::int64_t>(us) - static_cast<std::int64_t>(delay);
      // The delay the peer reports can exceed the time measured here, which counts as zero.
      const std::int64_t floored = std::max<std::int64_t>(rtt, 0);
      if (floored > kMaxRttUs) return std::nullopt;
      return std::chrono::microseconds(floored);
    }
    if (length == 0) return std::nullopt;
    at += (length + 1) * 4;
  }
  return std::nullopt;
}

}  // namespace corvalith::golive
