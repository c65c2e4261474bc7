/*
 * Runs a DTLS handshake over two in-memory BIOs, leaving the caller to carry the datagrams.
 * create() makes the certificate, start() builds the SSL object for one role, and then
 * on_datagram() and on_tick() move the handshake on and return what drain() finds waiting to be
 * sent. Before start() both return nothing. advance() sets keys_ on success or failure_ on an
 * error, and once either is set it does no more.
 */
#include "golive/webrtc/dtls.hpp"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fmt/format.h>

namespace corvalith::golive {
namespace {

constexpr long kMtu = 1200;
constexpr char kProfile[] = "SRTP_AES128_CM_SHA1_80";
constexpr std::size_t kKey = 16, kSalt = 14;

// A SHA-256 digest of 32 bytes gives 64 hex digits and 31 colons, 95 characters. The peer's
// fingerprint is compared with this text as it stands, so it must come in upper case with colons.
std::string fingerprint_of(X509* cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  X509_digest(cert, EVP_sha256(), md, &n);
  std::string out;
  for (unsigned int i = 0; i < n; ++i) out += fmt::format("{}{:02X}", i ? ":" : "", md[i]);
  return out;
}

// Any certificate goes through OpenSSL's check: it is held against the answer's
// fingerprint once the handshake is done.
int accept_any(int, X509_STORE_CTX*) { return 1; }

// The records in what OpenSSL wrote, packed into datagrams of at most the MTU.
std::vector<Bytes> split_records(const Bytes& out) {
  std::vector<Bytes> datagrams;
  std::size_t at = 0;
  // A DTLS record has a 13-byte header whose last two bytes hold the payload length. Records of
  // 100 and 1150 bytes don't fit in 1200 together, so the second opens a new datagram. A record is
  // never split, even one over the limit.
  while (at + 13 <= out.size()) {
    const std::size_t length = 13 + be16(out, at + 11);
    const std::size_t take = std::min(length, out.size() - at);
    if (datagrams.empty() || datagrams.back().size() + take > static_cast<std::size_t>(kMtu)) datagrams.emplace_back();
    datagrams.back().insert(datagrams.back().end(), out.begin() + static_cast<std::ptrdiff_t>(at),
                            out.begin() + static_cast<std::ptrdiff_t>(at + take));
    at += take;
  }
  return datagrams;
}

}  // namespace

struct DtlsEndpoint::State {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  BIO* in = nullptr;   // owned by ssl
  BIO* out = nullptr;  // owned by ssl
  std::string fingerprint;
  std::string peer_fingerprint;
  bool client = true;
  bool started = false;
  ~State() {
    // SSL_free also frees the two BIOs, so they aren't freed here. Before start() ssl is null,
    // which it accepts.
    SSL_free(ssl);
    SSL_CTX_free(ctx);
  }
};

DtlsEndpoint::DtlsEndpoint(std::unique_ptr<State> state) : s_(std::move(state)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete State to
// destroy it.
DtlsEndpoint::DtlsEndpoint(DtlsEndpoint&&) noexcept = default;
DtlsEndpoint& DtlsEndpoint::operator=(DtlsEndpoint&&) noexcept = default;
DtlsEndpoint::~DtlsEndpoint() = default;

std::expected<DtlsEndpoint, std::string> DtlsEndpoint::create() {
  auto s = std::make_unique<State>();
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key != nullptr && cert != nullptr;
  if (ok) {
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::chrono::system_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    // Valid from a day ago, so a peer whose clock runs behind still finds it in date.
    X509_gmtime_adj(X509_getm_notBefore(cert), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("corvalith"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ok = X509_sign(cert, key, EVP_sha256()) > 0;
  }
  s->ctx = SSL_CTX_new(DTLS_method());
  // SSL_CTX_set_tlsext_use_srtp returns 0 on success, unlike the calls beside it, which return 1.
  ok = ok && s->ctx != nullptr && SSL_CTX_use_certificate(s->ctx, cert) == 1 && SSL_CTX_use_PrivateKey(s->ctx, key) == 1 &&
       SSL_CTX_set_tlsext_use_srtp(s->ctx, kProfile) == 0;
  if (ok) {
    SSL_CTX_set_min_proto_version(s->ctx, DTLS1_2_VERSION);
    SSL_CTX_set_verify(s->ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, accept_any);
    s->fingerprint = fingerprint_of(cert);
  }
  // The context holds its own references by now, so these are released on success and failure
  // alike.
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) return std::unexpected(std::string("the DTLS certificate couldn't be made"));
  return DtlsEndpoint(std::move(s));
}

const std::string& DtlsEndpoint::fingerprint() const { return s_->fingerprint; }

void DtlsEndpoint::start(bool client, std::string peer_fingerprint) {
  s_->client = client;
  s_->peer_fingerprint = std::move(peer_fingerprint);
  s_->ssl = SSL_new(s_->ctx);
  s_->in = BIO_new(BIO_s_mem());
  s_->out = BIO_new(BIO_s_mem());
  BIO_set_mem_eof_return(s_->in, -1);
  SSL_set_bio(s_->ssl, s_->in, s_->out);
  // A memory BIO knows no path MTU, so OpenSSL is told not to ask and the size is set by hand.
  SSL_set_options(s_->ssl, SSL_OP_NO_QUERY_MTU);
  SSL_set_mtu(s_->ssl, kMtu);
  DTLS_set_link_mtu(s_->ssl, kMtu);
  if (client) {
    SSL_set_connect_state(s_->ssl);
  } else {
    SSL_set_accept_state(s_->ssl);
  }
  s_->started = true;
}

std::vector<Bytes> DtlsEndpoint::drain() {
  Bytes out;
  char buf[4096];
  for (int n; (n = BIO_read(s_->out, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
  return split_records(out);
}

void DtlsEndpoint::advance() {
  if (keys_ || failure_) return;
  const int r = SSL_do_handshake(s_->ssl);
  if (r == 1) {
    X509* peer = SSL_get1_peer_certificate(s_->ssl);
    if (peer == nullptr) {
      failure_ = "the peer sent no certificate";
      return;
    }
    const std::string got = fingerprint_of(peer);
    X509_free(peer);
    if (got != s_->peer_fingerprint) {
      failure_ = "the peer's certificate doesn't match its fingerprint";
      return;
    }
    const SRTP_PROTECTION_PROFILE* profile = SSL_get_selected_srtp_profile(s_->ssl);
    if (profile == nullptr) {
      failure_ = "the peer chose no SRTP profile";
      return;
    }
    // Two 16-byte keys and two 14-byte salts make 60 bytes, split at offsets 16, 32 and 46. Both
    // sides export the same bytes, so the role decides which key and salt are local.
    unsigned char material[2 * (kKey + kSalt)];
    static constexpr char kLabel[] = "EXTRACTOR-dtls_srtp";
    if (SSL_export_keying_material(s_->ssl, material, sizeof material, kLabel, sizeof kLabel - 1, nullptr, 0, 0) != 1) {
      failure_ = "the SRTP keys couldn't be exported";
      return;
    }
    // client key, server key, client salt, server salt
    Bytes client(material, material + kKey), server(material + kKey, material + 2 * kKey);
    client.insert(client.end(), material + 2 * kKey, material + 2 * kKey + kSalt);
    server.insert(server.end(), material + 2 * kKey + kSalt, material + 2 * (kKey + kSalt));
    keys_ = s_->client ? SrtpKeys{client, server} : SrtpKeys{server, client};
    return;
  }
  const int e = SSL_get_error(s_->ssl, r);
  if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    failure_ = std::string("the DTLS handshake failed: ") + text;
  }
}

std::vector<Bytes> DtlsEndpoint::on_datagram(ByteView datagram) {
  if (!s_->started) return {};
  BIO_write(s_->in, datagram.data(), static_cast<int>(datagram.size()));
  // With the handshake over, reading still lets OpenSSL answer a repeated last flight from the
  // peer. Application data that comes out is dropped.
  if (keys_) {
    char sink[2048];
    while (SSL_read(s_->ssl, sink, sizeof sink) > 0) {
    }
  } else {
    advance();
  }
  return drain();
}

std::vector<Bytes> DtlsEndpoint::on_tick(std::chrono::steady_clock::time_point) {
  if (!s_->started) return {};
  if (!keys_ && !failure_) {
    if (SSL_is_init_finished(s_->ssl) == 0 && s_->client && SSL_in_before(s_->ssl)) advance();  // the first flight
    timeval left{};
    // A timer with nothing left has run out, so OpenSSL sends its last flight again. It goes by
    // its own clock, and the time passed in isn't used.
    if (DTLSv1_get_timeout(s_->ssl, &left) == 1 && left.tv_sec == 0 && left.tv_usec == 0) DTLSv1_handle_timeout(s_->ssl);
  }
  return drain();
}

}  // namespace corvalith::golive
