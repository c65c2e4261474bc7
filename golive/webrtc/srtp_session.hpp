// SRTP and SRTCP on libsrtp2 (AES_CM_128_HMAC_SHA1_80): one session for what
// this side sends, one for what the peer sends.
#pragma once

#include <memory>
#include <optional>

#include "golive/wire/bytes.hpp"

namespace corvalith::golive {

class SrtpSession {
 public:
  // 30 bytes: the master key and the salt. None when libsrtp refuses them.
  [[nodiscard]] static std::optional<SrtpSession> outbound(ByteView key_and_salt);
  [[nodiscard]] static std::optional<SrtpSession> inbound(ByteView key_and_salt);
  SrtpSession(SrtpSession&&) noexcept;
  SrtpSession& operator=(SrtpSession&&) noexcept;
  ~SrtpSession();

  [[nodiscard]] std::optional<Bytes> protect_rtp(ByteView packet);
  [[nodiscard]] std::optional<Bytes> protect_rtcp(ByteView packet);
  [[nodiscard]] std::optional<Bytes> unprotect_rtp(ByteView packet);
  [[nodiscard]] std::optional<Bytes> unprotect_rtcp(ByteView packet);

 private:
  explicit SrtpSession(void* session) : session_(session) {}
  void* session_ = nullptr;
};

}  // namespace corvalith::golive
