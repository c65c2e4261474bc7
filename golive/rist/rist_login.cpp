/*
 * Works through a login one EAPoL frame at a time, turning each request into the answers to send
 * and keeping the progress in the session between calls. rist_login_step reads the request and
 * calls the SRP helpers: a challenge makes a client through srp_start, the server key fills in its
 * K and M1, and the validator is compared with a hash over those. The exchange runs under
 * login_lock, and the answers are wrapped for GRE once that lock is released. An error return ends
 * the login, which the probe and the sender both report as a refusal.
 */
#include "golive/rist/rist_login.hpp"

#include <algorithm>

namespace corvalith::golive {
namespace {

constexpr std::uint8_t kRequest = 1, kResponse = 2, kSuccess = 3, kFailure = 4;
constexpr std::uint8_t kIdentity = 1, kSrp = 19;
constexpr std::uint8_t kChallenge = 1, kServerKey = 2, kValidator = 3, kPassphrase = 16;

// RFC 5054, appendix A: the 2048-bit group.
constexpr const char* kGroup2048 =
    "AC6BDB41324A9A9BF166DE5E1389582FAF72B6651987EE07FC3192943DB56050A37329CBB4A099ED8193E0757767A13DD52312AB4B03310D"
    "CD7F48A9DA04FD50E8083969EDB767B0CF6095179A163AB3661A05FBD5FAAAE82918A9962F0B93B855F97993EC975EEAA80D740ADBF4FF74"
    "7359D041D5C33EA71D281E446B14773BCA97B43A23FB801676BD207A436C6481F1D2B9078717461A5B9D32E688F87748544523B524B0D57D"
    "5EA77A2775D2ECFA032CFBDBF52FB3786160279004E57AE6AF874E7303CE53299CCC041C7BC308D82A5698F3A8D0C38271AE35F8E9DBFBB6"
    "94B5C803D89F7AE435DE236D525F54759B65E372FCD68EF20FA7111F9E4AFF73";

// SRP-6a hashes A, B, n and g at the modulus's width for u and k, so shorter values are widened
// first. A value too wide for it gives empty bytes.
Bytes pad(const BigNum& v, std::size_t width) { return to_fixed_be(v, width).value_or(Bytes{}); }

}  // namespace

std::string bad_answer_error() { return "the receiver's answer doesn't add up"; }

// Both length fields hold the same number, because the EAPoL body is exactly the EAP packet: four
// header bytes and the data. An identity answer for a five-letter name has 6 data bytes, so both
// say 10 and the frame is 14 bytes long.
Bytes build_eap_packet(std::uint8_t code, std::uint8_t identifier, ByteView data) {
  const auto length = static_cast<std::uint32_t>(data.size() + 4);
  Bytes out{3, 0};
  put_u16(out, length);
  put_u8(out, code);
  put_u8(out, identifier);
  put_u16(out, length);
  put_bytes(out, data);
  return out;
}

std::expected<SrpClient, std::string> srp_start(const std::optional<SrpGroup>& group, ByteView salt, ByteView random32) {
  if (salt.empty() || salt.size() > 64) return std::unexpected(std::string("the receiver's salt doesn't look right"));
  SrpClient c;
  if (group) {
    // The sizes are checked before any arithmetic, which bounds the cost of mod_exp: a modulus of
    // 128 to 1024 bytes, and a generator that is present and no longer than it.
    if (group->modulus.size() < 128 || group->modulus.size() > 1024 || group->generator.empty() ||
        group->generator.size() > group->modulus.size()) {
      return std::unexpected(std::string("the receiver's group doesn't look right"));
    }
    c.n = BigNum(group->modulus);
    c.g = BigNum(group->generator);
  } else {
    c.n = *BigNum::from_hex(kGroup2048);
    c.g = BigNum::of(2);
  }
  c.a = BigNum(random32);
  // The public value is g^a mod n. The secret exponent stays in the client because the answer to
  // the server key needs it again.
  c.A = mod_exp(c.g, c.a, c.n);
  c.salt = BigNum(salt);
  return c;
}

Bytes srp_public_bytes(const SrpClient& c) { return c.A.bytes(); }

std::expected<std::pair<Sha256, Sha256>, std::string> srp_answer_server_key(SrpClient& c, ByteView b_bytes,
                                                                          ByteView username, ByteView password) {
  const std::size_t m = c.n.byte_length();
  if (b_bytes.empty() || b_bytes.size() > m) return std::unexpected(bad_answer_error());
  const BigNum B(b_bytes);
  // A multiple of n would take the receiver's share out of the base computed below, so SRP-6a
  // forbids it. A zero u is refused too, since it would drop the password's x from the exponent.
  if (mod(B, c.n).is_zero()) return std::unexpected(bad_answer_error());
  const Sha256 u_hash = sha256_of_parts({pad(c.A, m), pad(B, m)});
  const BigNum u(u_hash);
  if (mod(u, c.n).is_zero()) return std::unexpected(bad_answer_error());
  const BigNum k(sha256_of_parts({pad(c.n, m), pad(c.g, m)}));
  const Bytes s = c.salt.bytes();
  const Sha256 inner = sha256_of_parts({username, text_bytes(":"), password});
  const BigNum x(sha256_of_parts({s, inner}));
  const BigNum kgx = mod(multiply(k, mod_exp(c.g, x, c.n)), c.n);
  // B is k*g^x plus the receiver's own g^b, so taking k*g^x away leaves g^b. The subtraction is
  // modulo n, as B can be the smaller of the two. Raised to a + u*x, the result is the secret that
  // the receiver reaches from its side.
  const BigNum base = mod_sub(B, kgx, c.n);
  const BigNum exponent = add(c.a, multiply(u, x));
  const BigNum S = mod_exp(base, exponent, c.n);
  c.K = sha256_of_parts({S.bytes()});
  const Sha256 hn = sha256_of_parts({c.n.bytes()});
  const Sha256 hg = sha256_of_parts({c.g.bytes()});
  Sha256 x_or{};
  for (std::size_t i = 0; i < x_or.size(); ++i) x_or[i] = hn[i] ^ hg[i];
  const Sha256 hu = sha256_of_parts({username});
  // The proof covers the group, the name, the salt, both public values and K, so a difference in
  // one of them changes it. It stays in the client because the receiver's proof hashes it in turn.
  c.M1 = sha256_of_parts({x_or, hu, s, c.A.bytes(), B.bytes(), c.K});
  return std::pair{c.K, c.M1};
}

bool srp_check_server_proof(const SrpClient& c, ByteView proof) {
  if (proof.size() != 32) return false;
  const Sha256 want = sha256_of_parts({c.A.bytes(), c.M1, c.K});
  unsigned char diff = 0;
  // Differences are gathered over all 32 bytes with no early exit, so the time taken doesn't tell
  // where the first mismatch is.
  for (std::size_t i = 0; i < 32; ++i) diff |= static_cast<unsigned char>(want[i] ^ proof[i]);
  return diff == 0;
}

std::optional<Bytes> eapol_payload(ByteView d) {
  if (d.size() < 4 || be16(d, 2) != kGreEapol) return std::nullopt;
  // A routing bit, a key field or a nonzero GRE version means the frame isn't read as a login
  // frame.
  if ((d[0] & 0x40) || (d[0] & 0x20) || (d[1] & 0x07)) return std::nullopt;
  // A checksum and a sequence number add four bytes each: a first byte of 0x10 gives a header of 8
  // bytes, 0x90 one of 12.
  const std::size_t header = 4 + ((d[0] & 0x80) ? 4 : 0) + ((d[0] & 0x10) ? 4 : 0);
  if (d.size() < header) return std::nullopt;
  return Bytes(d.begin() + static_cast<std::ptrdiff_t>(header), d.end());
}

std::expected<std::vector<Bytes>, std::string> rist_login_step(RistMainSession& s, ByteView f) {
  if (!s.login) return std::vector<Bytes>{};
  std::vector<Bytes> eap;  // EAPoL frames to wrap
  {
    std::lock_guard lock(s.login_lock);
    // The EAP length at bytes 6 and 7 leaves out the four EAPoL bytes, so a length of 10 needs at
    // least 14 bytes here. Longer frames pass and their tail is ignored; an unreadable frame gets
    // no answer and isn't an error.
    const bool readable = f.size() >= 8 && f[1] == 0 && be16(f, 6) >= 4 && f.size() >= be16(f, 6) + 4;
    if (readable) {
      const std::uint8_t version = f[0];
      const std::uint8_t code = f[4];
      const std::uint8_t id = f[5];
      const std::size_t length = be16(f, 6);
      const ByteView packet = f.subspan(4, length);  // from the code byte
      if (code == kFailure) return std::unexpected(std::string("The receiver refused the username or password."));
      if (code == kRequest && length > 4) {
        const std::uint8_t type = packet[4];
        if (type == kIdentity) {
          // The exchange starts over, so a server key or a proof needs a new challenge first.
          s.srp.reset();
          Bytes data{kIdentity};
          put_bytes(data, s.username);
          eap.push_back(build_eap_packet(kResponse, id, data));
        } else if (type == kSrp && length > 5) {
          const std::uint8_t subtype = packet[5];
          const ByteView data = packet.subspan(6);
          if (subtype == kChallenge) {
            if (version < 3) return std::unexpected(std::string("The receiver runs a librist too old for this login (before 0.2.16)."));
            const auto short_challenge = std::unexpected(std::string("a short challenge"));
            if (length < 8) return short_challenge;
            std::size_t at = 0;
            // Reads a two-byte length and that many bytes, moving on only while both fit. The
            // calls below depend on their order: name, salt, generator, and what is left is the
            // modulus. The name is read just to get past it.
            const auto field = [&](Bytes& out) {
              if (at + 2 > data.size()) return false;
              const std::size_t n = be16(data, at);
              at += 2;
              if (at + n > data.size()) return false;
              out.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
              at += n;
              return true;
            };
            Bytes name, salt, generator;
            if (!field(name) || !field(salt) || !field(generator)) return short_challenge;
            std::optional<SrpGroup> group;
            // An empty generator selects the built-in group, and bytes after it are then ignored.
            if (!generator.empty()) group = SrpGroup{Bytes(data.begin() + static_cast<std::ptrdiff_t>(at), data.end()), generator};
            std::array<std::uint8_t, 32> random{};
            if (!random_bytes(random)) return std::unexpected(std::string("no random bytes for the login"));
            auto client = srp_start(group, salt, random);
            if (!client) return std::unexpected(client.error());
            s.srp = std::make_shared<SrpClient>(std::move(*client));
            Bytes answer{kSrp, kChallenge};
            put_bytes(answer, srp_public_bytes(*s.srp));
            eap.push_back(build_eap_packet(kResponse, id, answer));
          } else if (subtype == kServerKey) {
            if (!s.srp) return std::unexpected(std::string("a key before the challenge"));
            auto keys = srp_answer_server_key(*s.srp, data, s.username, s.password);
            if (!keys) return std::unexpected(keys.error());
            // The key counts as present from here on, before the receiver has proven itself; the
            // passphrase exchange waits for both flags.
            s.has_session_key = true;
            std::copy(keys->first.begin(), keys->first.end(), s.session_key.begin());
            // Four zero bytes stand between the subtype and the proof, so the EAP length is 4 + 2
            // + 4 + 32 = 42. The receiver's proof has the same layout, hence the minimum of 42 and
            // the offset of 4 below.
            Bytes answer{kSrp, kServerKey, 0, 0, 0, 0};
            put_bytes(answer, keys->second);
            eap.push_back(build_eap_packet(kResponse, id, answer));
          } else if (subtype == kValidator) {
            if (!s.srp) return std::unexpected(std::string("a proof before the challenge"));
            if (length < 42) return std::unexpected(std::string("a short proof"));
            if (!srp_check_server_proof(*s.srp, data.subspan(4, 32))) {
              return std::unexpected(
                  std::string("The receiver couldn't prove it knows the password: check the username and password."));
            }
            s.authenticated = true;
            eap.push_back(build_eap_packet(kSuccess, id, Bytes{0, 0}));
          } else if (subtype == kPassphrase) {
            if (s.authenticated && s.has_session_key) {
              if (!s.shared_passphrase) {
                eap.push_back(build_eap_packet(kResponse, id, Bytes{kSrp, kPassphrase, 0x80}));
              } else {
                // A copy is encrypted in place, so the session's own passphrase stays readable.
                // The counter block is 15 zero bytes and the request's identifier.
                Bytes secret = *s.shared_passphrase;
                Bytes block(15, 0);
                block.push_back(id);
                AesCtr cipher(s.session_key, block);
                cipher.apply(secret);
                Bytes answer{kSrp, kPassphrase, 0x40};
                put_bytes(answer, secret);
                eap.push_back(build_eap_packet(kResponse, id, answer));
              }
            } else {
              eap.push_back(build_eap_packet(kFailure, id, {}));
            }
          }
        }
      }
    }
  }
  bool install = false;
  {
    std::lock_guard lock(s.login_lock);
    install = s.has_session_key;
  }
  if (install) {
    bool passphrase_context = false;
    {
      std::shared_lock read(s.crypto_lock);
      passphrase_context = s.crypto != nullptr;
    }
    // A configured passphrase takes precedence, so the session key gets a context only without
    // one. This runs after each frame once a key exists; comparing the keys keeps the current
    // context until a login yields a different one.
    if (!passphrase_context) {
      std::unique_lock write(s.session_crypto_lock);
      const ByteView key(s.session_key);
      if (!s.session_crypto || !std::equal(key.begin(), key.end(), s.session_crypto->passphrase.begin(),
                                           s.session_crypto->passphrase.end())) {
        s.session_crypto = new_rist_crypto(key, 32);
      }
    }
  }
  std::vector<Bytes> out;
  for (const auto& e : eap) out.push_back(wrap_eapol_frame(s, e));
  return out;
}

}  // namespace corvalith::golive
