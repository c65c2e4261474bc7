/*
 * Builds and reads the STUN binding messages used for ICE connectivity checks. Outgoing messages
 * start from header, gain their attributes and end with sign, which must come last because its two
 * attributes cover what precedes them. Incoming data goes through parse for its fields, while
 * integrity_ok separately checks the bytes against a password.
 */
#include "golive/webrtc/stun.hpp"

#include <openssl/hmac.h>

#include <cstring>

namespace corvalith::golive::stun {
namespace {

constexpr std::uint16_t kMappedAddress = 0x0001;
constexpr std::uint16_t kUsername = 0x0006;
constexpr std::uint16_t kMessageIntegrity = 0x0008;
constexpr std::uint16_t kXorMappedAddress = 0x0020;
constexpr std::uint16_t kPriority = 0x0024;
constexpr std::uint16_t kUseCandidate = 0x0025;
constexpr std::uint16_t kFingerprint = 0x8028;
constexpr std::uint16_t kIceControlled = 0x8029;
constexpr std::uint16_t kIceControlling = 0x802A;
constexpr std::uint32_t kFingerprintXor = 0x5354554E;

std::uint32_t crc32(ByteView b) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t byte : b) {
    crc ^= byte;
    // The subtraction turns the low bit into a mask of all ones or zeros, so the polynomial is
    // applied without a branch.
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// The length field holds the unpadded size. Padding by the size of the whole message works because
// the header is 20 bytes and each earlier attribute ended on a multiple of four.
void put_attribute(Bytes& out, std::uint16_t type, ByteView value) {
  put_u16(out, type);
  put_u16(out, static_cast<std::uint32_t>(value.size()));
  put_bytes(out, value);
  while (out.size() % 4 != 0) out.push_back(0);
}

// Writes the body length, without the 20-byte header but with `extra` bytes still to be appended.
void set_length(Bytes& m, std::size_t extra) { m[2] = static_cast<std::uint8_t>((m.size() - 20 + extra) >> 8), m[3] = static_cast<std::uint8_t>(m.size() - 20 + extra); }

Bytes header(std::uint16_t type, const TransactionId& t) {
  Bytes m;
  put_u16(m, type);
  put_u16(m, 0);
  put_u32(m, kMagicCookie);
  put_bytes(m, t);
  return m;
}

// MESSAGE-INTEGRITY then FINGERPRINT, each over the message with its length counting it.
void sign(Bytes& m, std::string_view password) {
  // 24 is a four-byte attribute header plus the 20-byte HMAC; the 8 further down is the same
  // header plus the CRC. An IPv4 success response is 32 bytes here, so the length reads 36 for the
  // HMAC, then 44 for the CRC, which is also its final value.
  set_length(m, 24);
  unsigned int n = 0;
  unsigned char mac[20];
  HMAC(EVP_sha1(), password.data(), static_cast<int>(password.size()), m.data(), m.size(), mac, &n);
  put_attribute(m, kMessageIntegrity, ByteView(mac, 20));
  set_length(m, 8);
  Bytes fp;
  put_u32(fp, crc32(m) ^ kFingerprintXor);
  put_attribute(m, kFingerprint, fp);
}

// The key is the cookie followed by the transaction id, 16 bytes in all; an IPv4 address uses just
// the first four.
Bytes xor_address(const SocketAddress& a, const TransactionId& t) {
  Bytes v{0, static_cast<std::uint8_t>(a.ip.v6 ? 2 : 1)};
  put_u16(v, a.port ^ (kMagicCookie >> 16));
  Bytes key;
  put_u32(key, kMagicCookie);
  put_bytes(key, t);
  const std::size_t n = a.ip.v6 ? 16 : 4;
  for (std::size_t i = 0; i < n; ++i) v.push_back(a.ip.bytes[i] ^ key[i]);
  return v;
}

}  // namespace

// The two top bits are zero in STUN, whereas RTP and RTCP start with version 2, so the kinds can
// share a socket.
bool is_stun(ByteView d) { return d.size() >= 20 && (d[0] & 0xC0) == 0 && be32(d, 4) == kMagicCookie; }

// Extracts fields without verifying them: has_integrity says that the attribute is present, not
// that it matches. Unknown attributes are skipped, and one that runs past the stated length fails
// the message.
std::optional<Message> parse(ByteView d) {
  if (!is_stun(d)) return std::nullopt;
  const std::size_t length = be16(d, 2);
  if (length % 4 != 0 || 20 + length > d.size()) return std::nullopt;
  Message m;
  m.type = static_cast<std::uint16_t>(be16(d, 0));
  std::copy(d.begin() + 8, d.begin() + 20, m.transaction.begin());
  std::size_t at = 20;
  const std::size_t end = 20 + length;
  while (at + 4 <= end) {
    const std::uint16_t type = static_cast<std::uint16_t>(be16(d, at));
    const std::size_t n = be16(d, at + 2);
    if (at + 4 + n > end) return std::nullopt;
    const ByteView v = d.subspan(at + 4, n);
    switch (type) {
      case kUsername:
        m.username = std::string(reinterpret_cast<const char*>(v.data()), v.size());
        break;
      case kXorMappedAddress:
      case kMappedAddress:
        if (v.size() >= 8) {
          SocketAddress a;
          const bool x = type == kXorMappedAddress;
          a.port = static_cast<std::uint16_t>(be16(v, 2) ^ (x ? kMagicCookie >> 16 : 0));
          a.ip.v6 = v[1] == 2;
          Bytes key;
          put_u32(key, x ? kMagicCookie : 0);
          for (std::size_t i = 0; i < 12; ++i) key.push_back(x ? m.transaction[i] : 0);
          const std::size_t len = a.ip.v6 ? 16 : 4;
          if (v.size() >= 4 + len) {
            for (std::size_t i = 0; i < len; ++i) a.ip.bytes[i] = v[4 + i] ^ key[i];
            // The XOR form replaces a plain address and isn't replaced by one, whichever comes
            // first.
            if (!m.mapped || x) m.mapped = a;
          }
        }
        break;
      case kUseCandidate:
        m.use_candidate = true;
        break;
      case kIceControlling:
        m.controlling = true;
        break;
      case kIceControlled:
        m.controlled = true;
        break;
      case kMessageIntegrity:
        m.has_integrity = true;
        break;
      default:
        break;
    }
    // Steps over the padding that the length leaves out: a nine-byte username takes 4 + 12 bytes.
    at += 4 + ((n + 3) & ~std::size_t{3});
  }
  return m;
}

// Recomputes the HMAC over the bytes before MESSAGE-INTEGRITY. The length is rewritten in a copy
// to end at that attribute, as sign had it: found at offset 32, it counts 32 + 24 - 20 = 36. A
// message without the attribute fails.
bool integrity_ok(ByteView d, std::string_view password) {
  if (d.size() < 20) return false;
  const std::size_t length = be16(d, 2);
  std::size_t at = 20;
  const std::size_t end = std::min(d.size(), 20 + length);
  while (at + 4 <= end) {
    const std::uint16_t type = static_cast<std::uint16_t>(be16(d, at));
    const std::size_t n = be16(d, at + 2);
    if (type == kMessageIntegrity && n == 20 && at + 24 <= end) {
      Bytes covered(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(at));
      const std::size_t counted = at + 24 - 20;
      covered[2] = static_cast<std::uint8_t>(counted >> 8), covered[3] = static_cast<std::uint8_t>(counted);
      unsigned int out = 0;
      unsigned char mac[20];
      HMAC(EVP_sha1(), password.data(), static_cast<int>(password.size()), covered.data(), covered.size(), mac, &out);
      return std::memcmp(mac, d.data() + at + 4, 20) == 0;
    }
    at += 4 + ((n + 3) & ~std::size_t{3});
  }
  return false;
}

// The request takes the controlling role, and the tie-breaker travels as that attribute's value.
Bytes binding_request(const Request& r, std::string_view password) {
  Bytes m = header(kBindingRequest, r.transaction);
  put_attribute(m, kUsername, text_bytes(r.username));
  Bytes priority;
  put_u32(priority, r.priority);
  put_attribute(m, kPriority, priority);
  Bytes tie;
  put_u64(tie, r.tie_breaker);
  put_attribute(m, kIceControlling, tie);
  // This attribute has no value; its presence is the signal.
  if (r.use_candidate) put_attribute(m, kUseCandidate, {});
  sign(m, password);
  return m;
}

// Repeats the request's transaction id, which lets the sender match the reply and also forms part
// of the address mask.
Bytes binding_success(const TransactionId& transaction, const SocketAddress& from, std::string_view password) {
  Bytes m = header(kBindingSuccess, transaction);
  put_attribute(m, kXorMappedAddress, xor_address(from, transaction));
  sign(m, password);
  return m;
}

}  // namespace corvalith::golive::stun
