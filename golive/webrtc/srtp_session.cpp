/*
 * Wraps a libsrtp session that encrypts or decrypts packets in one direction. The factories build
 * it through make, and the object owns the handle until its destructor frees it. The four packet
 * methods work alike: copy the input, let libsrtp transform the copy in place, then cut it to the
 * length reported, or return none on an error.
 */
#include "golive/webrtc/srtp_session.hpp"

#include <srtp2/srtp.h>

#include <mutex>
#include <utility>

namespace corvalith::golive {
namespace {

constexpr std::size_t kTrailer = SRTP_MAX_TRAILER_LEN;

std::optional<void*> make(ByteView key, bool outbound) {
  static std::once_flag once;
  // libsrtp needs its global setup before the first session; call_once keeps that to a single run
  // across threads.
  std::call_once(once, [] { srtp_init(); });
  // 16 bytes of AES-128 key and 14 of salt.
  if (key.size() != 30) return std::nullopt;
  srtp_policy_t policy{};
  srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
  srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
  // A wildcard SSRC lets one session serve several streams, such as video, its RTX and audio.
  policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
  Bytes copy(key.begin(), key.end());
  policy.key = copy.data();
  policy.window_size = 1024;
  // Without this libsrtp refuses to protect a sequence number a second time, which resending a
  // packet unchanged needs.
  policy.allow_repeat_tx = 1;
  srtp_t session = nullptr;
  if (srtp_create(&session, &policy) != srtp_err_status_ok) return std::nullopt;
  return session;
}

}  // namespace

std::optional<SrtpSession> SrtpSession::outbound(ByteView k) {
  auto s = make(k, true);
  if (!s) return std::nullopt;
  return SrtpSession(*s);
}

std::optional<SrtpSession> SrtpSession::inbound(ByteView k) {
  auto s = make(k, false);
  if (!s) return std::nullopt;
  return SrtpSession(*s);
}

SrtpSession::SrtpSession(SrtpSession&& o) noexcept : session_(std::exchange(o.session_, nullptr)) {}
// Swapping hands the old session to `o`, whose destructor frees it.
SrtpSession& SrtpSession::operator=(SrtpSession&& o) noexcept {
  std::swap(session_, o.session_);
  return *this;
}
SrtpSession::~SrtpSession() {
  if (session_ != nullptr) srtp_dealloc(static_cast<srtp_t>(session_));
}

std::optional<Bytes> SrtpSession::protect_rtp(ByteView packet) {
  Bytes b(packet.begin(), packet.end());
  b.resize(packet.size() + kTrailer);
  int n = static_cast<int>(packet.size());
  if (srtp_protect(static_cast<srtp_t>(session_), b.data(), &n) != srtp_err_status_ok) return std::nullopt;
  b.resize(static_cast<std::size_t>(n));
  return b;
}

std::optional<Bytes> SrtpSession::protect_rtcp(ByteView packet) {
  Bytes b(packet.begin(), packet.end());
  // SRTCP also appends a four-byte word with the encryption flag and index, beyond the trailer
  // constant.
  b.resize(packet.size() + kTrailer + 4);
  int n = static_cast<int>(packet.size());
  if (srtp_protect_rtcp(static_cast<srtp_t>(session_), b.data(), &n) != srtp_err_status_ok) return std::nullopt;
  b.resize(static_cast<std::size_t>(n));
  return b;
}

std::optional<Bytes> SrtpSession::unprotect_rtp(ByteView packet) {
  Bytes b(packet.begin(), packet.end());
  int n = static_cast<int>(b.size());
  if (srtp_unprotect(static_cast<srtp_t>(session_), b.data(), &n) != srtp_err_status_ok) return std::nullopt;
  b.resize(static_cast<std::size_t>(n));
  return b;
}

std::optional<Bytes> SrtpSession::unprotect_rtcp(ByteView packet) {
  Bytes b(packet.begin(), packet.end());
  int n = static_cast<int>(b.size());
  if (srtp_unprotect_rtcp(static_cast<srtp_t>(session_), b.data(), &n) != srtp_err_status_ok) return std::nullopt;
  b.resize(static_cast<std::size_t>(n));
  return b;
}

}  // namespace corvalith::golive
