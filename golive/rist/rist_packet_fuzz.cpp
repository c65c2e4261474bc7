// Fuzzes what a RIST receiver may send back: main-profile GRE frames in the
// clear and under a passphrase, the login's EAPOL frames and EAP-SRP steps,
// and the RTCP inside (retransmission requests and echo answers).
#include <cstdint>
#include <memory>

#include "golive/rist/rist_login.hpp"
#include "golive/rist/rist_session.hpp"
#include "golive/rist/rtcp.hpp"

namespace {

// Deriving a key costs 1,024 PBKDF2 rounds: one session with a passphrase for
// the whole run, whose derived key the session keeps for the peer's nonce.
corvalith::golive::RistMainSession& encrypted_session() {
  static auto* session = [] {
    auto* s = new corvalith::golive::RistMainSession;
    const corvalith::golive::Bytes pass{'s', 'e', 'c', 'r', 'e', 't'};
    s->shared_passphrase = pass;
    s->crypto = corvalith::golive::new_rist_crypto(pass, 16);
    return s;
  }();
  return *session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvalith::golive;
  const ByteView in(data, size);
  RistMainSession clear;
  RistMainSession login;
  login.login = true;
  login.username = {'u'};
  login.password = {'p'};
  for (auto* session : {&clear, &encrypted_session()}) {
    if (auto inner = parse_rist_packet(*session, in)) {
      (void)rist_nack_seqs(*inner);
      (void)rist_echo_rtt(*inner);
    }
  }
  (void)rist_nack_seqs(in);
  (void)rist_echo_rtt(in);
  if (auto frame = eapol_payload(in)) (void)rist_login_step(login, *frame);
  (void)rist_login_step(login, in);
  return 0;
}
