// Tests only: a stand-in for a platform's servers on 127.0.0.1, at a port the
// system picks. It speaks HTTP/1.1 (keep-alive, Content-Length bodies) over
// TLS with a certificate of a test authority made here, or in the clear, and
// upgrades a request to a WebSocket when the test's answer says so. The
// test's function answers each request; every request is recorded.
//
//   TestAuthority ca;                                   // ca.bundle(): the PEM file to trust
//   FakePlatform fake(&ca, [](const FakeRequest& r) { return FakeReply::json(200, R"({"data":[]})"); });
//   client.send({.url = fake.base() + "/helix/users"});
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace corvalith::connector::testing {

// A certificate authority of the test's own and a server certificate it
// signed for 127.0.0.1 and localhost.
class TestAuthority {
 public:
  // The order matters: the authority signs itself first, because the server certificate takes its
  // issuer name and signature from it.
  TestAuthority() {
    ca_key_ = EVP_EC_gen("P-256");
    ca_ = make_cert(ca_key_, nullptr, ca_key_, "Corvalith test authority", true);
    leaf_key_ = EVP_EC_gen("P-256");
    leaf_ = make_cert(leaf_key_, ca_, ca_key_, "127.0.0.1", false);
    const auto dir = std::filesystem::temp_directory_path();
    // The process id and the object's address keep the files of parallel test runs, and of two
    // authorities alive in one process, apart.
    bundle_ = (dir / ("corvalith-test-ca-" + std::to_string(::getpid()) + "-" +
                      std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".pem"))
                  .string();
    if (FILE* f = std::fopen(bundle_.c_str(), "w")) {
      PEM_write_X509(f, ca_);
      std::fclose(f);
    }
    // The context takes its own references to the certificate and key, so the destructor still
    // frees the ones held here.
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, leaf_);
    SSL_CTX_use_PrivateKey(ctx_, leaf_key_);
    SSL_CTX_set_alpn_select_cb(ctx_, &TestAuthority::pick_http1, nullptr);
  }
  ~TestAuthority() {
    // The overload with an error code keeps a file that can't be removed from throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove(bundle_, ignored);
    SSL_CTX_free(ctx_);
    X509_free(leaf_);
    X509_free(ca_);
    EVP_PKEY_free(leaf_key_);
    EVP_PKEY_free(ca_key_);
  }
  // A copy would free the same OpenSSL objects and remove the same file twice.
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  // The PEM file of the authority, for a client to trust.
  [[nodiscard]] const std::string& bundle() const { return bundle_; }
  // Borrowed: the authority must outlive every server that uses it.
  [[nodiscard]] SSL_CTX* server_context() const { return ctx_; }
  // The server's certificate and key as PEM, for a gRPC server.
  [[nodiscard]] std::string leaf_pem() const { return pem_of(leaf_); }
  // Written unencrypted, since no cipher or passphrase is given.
  [[nodiscard]] std::string leaf_key_pem() const {
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, leaf_key_, nullptr, nullptr, 0, nullptr, nullptr);
    return drain(b);
  }
  [[nodiscard]] std::string ca_pem() const { return pem_of(ca_); }

 private:
  static int pick_http1(SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in,
                        unsigned int inlen, void*) {
    // Only HTTP/1.1: a client offering h2 falls back to it.
    for (unsigned int i = 0; i < inlen; i += in[i] + 1u) {
      // The offer is a list of names, each after its length byte. For h2 then http/1.1, i goes
      // from 0 to 3, where the length is 8 and the name starts at 4.
      if (in[i] == 8 && std::string_view(reinterpret_cast<const char*>(in + i + 1), 8) == "http/1.1") {
        *out = in + i + 1;
        *outlen = 8;
        return SSL_TLSEXT_ERR_OK;
      }
    }
    // Without a match the handshake goes on with no protocol agreed, rather than failing.
    return SSL_TLSEXT_ERR_NOACK;
  }
  // Takes ownership of the BIO. The data pointer leads into the BIO's own memory, so the text is
  // copied out before the free.
  static std::string drain(BIO* b) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(b, &data);
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(b);
    return out;
  }
  static std::string pem_of(X509* c) {
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, c);
    return drain(b);
  }
  // Builds and signs one certificate, which the caller must free. A null issuer makes it
  // self-signed: its own name becomes the issuer name, and the caller passes its own key as
  // issuer_key.
  static X509* make_cert(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, const char* cn, bool is_ca) {
    X509* c = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(c, 2);
    // Shared by all authorities in the process, so no two certificates made here carry the same
    // serial number.
    static std::atomic<long> serial{1};
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial++);
    // Valid from an hour ago, which leaves room for small clock differences, until two days ahead.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 86400L * 2);
    X509_set_pubkey(c, key);
    // This points into the certificate, so adding the entry changes the subject in place. It must
    // be filled before the issuer name is copied from it for a self-signed certificate.
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, issuer ? issuer : c, c, nullptr, nullptr, 0);
    auto add = [&](int nid, const char* value) {
      if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value)) {
        // The certificate keeps a copy, so the local extension is freed here.
        X509_add_ext(c, ext, -1);
        X509_EXTENSION_free(ext);
      }
    };
    if (is_ca) {
      add(NID_basic_constraints, "critical,CA:TRUE");
      add(NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      add(NID_basic_constraints, "critical,CA:FALSE");
      add(NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
      add(NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    X509_sign(c, issuer_key, EVP_sha256());
    return c;
  }

  EVP_PKEY* ca_key_ = nullptr;
  X509* ca_ = nullptr;
  EVP_PKEY* leaf_key_ = nullptr;
  X509* leaf_ = nullptr;
  SSL_CTX* ctx_ = nullptr;
  std::string bundle_;
};

// One request as the server parsed it. Nothing is percent-decoded, so tests compare the exact text
// the client sent.
struct FakeRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Without a question mark, find gives npos and substr returns the whole target. "/x?a=1" splits
  // into path "/x" and query "a=1".
  [[nodiscard]] std::string path() const { return target.substr(0, target.find('?')); }
  [[nodiscard]] std::string query() const {
    const auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
  }
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
      // The sizes are compared first because std::equal would otherwise read past a shorter name.
      // With repeated headers the first one wins.
      if (n.size() == name.size() &&
          std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        return v;
      }
    }
    return std::nullopt;
  }
};

// Declared ahead because the reply's websocket function names it before the class is defined.
class FakeWebSocket;

// What the server does with one request. The fields are looked at in a fixed order: the delay,
// then hang_up, then websocket, and last the ordinary answer with cut_after. A reply with hang_up
// set therefore ignores its status, headers and body.
struct FakeReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Slept after the request is recorded and before the first byte goes out, so a test can see the
  // request while the client still waits.
  std::chrono::milliseconds delay{0};
  // Sends the head and this many bytes of the body, then closes: a truncated answer.
  std::optional<std::size_t> cut_after;
  bool hang_up = false;  // closes without answering
  std::function<void(FakeWebSocket&)> websocket;  // upgrades and hands the socket over

  static FakeReply json(int status, std::string body) {
    FakeReply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    return r;
  }
  static FakeReply empty(int status) {
    FakeReply r;
    r.status = status;
    return r;
  }
  // Appends without replacing, so adding a name twice sends two headers.
  FakeReply& with_header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

namespace detail {

// One accepted connection, in the clear or over TLS.
class FakeConnection {
 public:
  // Takes over the descriptor and runs the whole TLS handshake, blocking the connection's thread.
  // After a failed handshake ok() is false, but the destructor still closes the descriptor.
  FakeConnection(int fd, SSL_CTX* ctx) : fd_(fd) {
    if (ctx) {
      ssl_ = SSL_new(ctx);
      SSL_set_fd(ssl_, fd_);
      if (SSL_accept(ssl_) != 1) {
        SSL_free(ssl_);
        ssl_ = nullptr;
        ok_ = false;
      }
    }
  }
  ~FakeConnection() {
    // The TLS goodbye needs the socket, so the close comes last.
    if (ssl_) {
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::close(fd_);
  }
  FakeConnection(const FakeConnection&) = delete;
  FakeConnection& operator=(const FakeConnection&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }

  // Bytes, or 0 at the end or on an error; waits at most `limit` (negative: without end).
  long read_some(char* buf, std::size_t n, int limit_ms = -1) {
    // Bytes already decrypted sit inside the TLS object, where poll can't see them; polling then
    // could wait for data that has already come.
    if (!(ssl_ && SSL_pending(ssl_) > 0)) {
      pollfd p{fd_, POLLIN, 0};
      // With a limit, -1 tells "nothing in time" from the 0 of an ended connection; read_frame
      // depends on the difference.
      if (::poll(&p, 1, limit_ms) <= 0) return limit_ms >= 0 ? -1 : 0;
    }
    if (ssl_) {
      const int got = SSL_read(ssl_, buf, static_cast<int>(n));
      return got > 0 ? got : 0;
    }
    const auto got = ::recv(fd_, buf, n, 0);
    return got > 0 ? got : 0;
  }
  bool write_all(std::string_view data) {
    // One call may take only part of the data, so the loop drops what was sent and goes on with
    // the rest.
    while (!data.empty()) {
      long put = 0;
      if (ssl_) {
        put = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
      } else {
        put = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      }
      if (put <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }
  // Shuts the socket down but leaves the descriptor open, so the destructor remains the one place
  // that closes it.
  void hang_up() { ::shutdown(fd_, SHUT_RDWR); }

  // A read can bring more than one message. The surplus stays here for the next read_request, or
  // for FakeWebSocket when frames follow the upgrade request closely.
  std::string buffered;  // read past the last request

 private:
  int fd_;
  SSL* ssl_ = nullptr;
  bool ok_ = true;
};

inline std::string reason_phrase(int status) {
  switch (status) {
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

inline std::string base64(const unsigned char* data, std::size_t n) {
  // Four characters for each started group of three bytes: a 20-byte SHA-1 digest gives 4 * 7 =
  // 28. EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
  std::string out(4 * ((n + 2) / 3), '\0');
  const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
  out.resize(static_cast<std::size_t>(len));
  return out;
}

}  // namespace detail

// The server's side of an upgraded connection: frames it sends are unmasked,
// frames it reads are unmasked from the client's mask.
class FakeWebSocket {
 public:
  // The final-fragment bit is not kept: each fragment of a split message comes out as a frame of
  // its own.
  struct Frame {
    int opcode = 0;  // 1 text, 2 binary, 8 close, 9 ping, 10 pong; -1: the connection ended
    std::string payload;
  };

  explicit FakeWebSocket(detail::FakeConnection& c) : c_(c) {}

  bool send_text(std::string_view text) { return send_frame(1, text); }
  bool send_ping(std::string_view data = {}) { return send_frame(9, data); }
  bool send_binary(std::string_view data) { return send_frame(2, data); }
  // A close frame with the code (none: an empty close frame).
  bool send_close(std::optional<std::uint16_t> code) {
    std::string payload;
    if (code) {
      // High byte first, as the protocol wants: 1000 is 0x03E8 and goes out as 03 E8.
      payload.push_back(static_cast<char>(*code >> 8));
      payload.push_back(static_cast<char>(*code & 0xFF));
    }
    return send_frame(8, payload);
  }
  // Drops the connection without a close frame.
  void hang_up() { c_.hang_up(); }

  // The next frame from the client, answering pings on the way; none when nothing came in time.
  std::optional<Frame> read_frame(std::chrono::milliseconds limit) {
    // The deadline is fixed once, so pings and partial frames don't extend the wait.
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Buffered frames are tried before the clock, so a frame that is already complete is
      // returned even with a limit of zero.
      if (auto f = take_frame()) {
        if (f->opcode == 9) {
          send_frame(10, f->payload);
          continue;
        }
        return f;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      char buf[4096];
      const long n = c_.read_some(buf, sizeof buf, static_cast<int>(left.count()));
      if (n < 0) return std::nullopt;
      // The end of the connection is reported as a frame, which keeps it apart from the empty
      // result of a timeout.
      if (n == 0) return Frame{-1, {}};
      c_.buffered.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Waits until the client closes or the limit passes; true when it closed.
  bool wait_closed(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      // Frames that don't close the connection are read and dropped, so a test that wants their
      // content must read them before waiting here.
      auto f = read_frame(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
      if (!f) return false;
      if (f->opcode == -1 || f->opcode == 8) return true;
    }
    return false;
  }

 private:
  bool send_frame(int opcode, std::string_view payload) {
    std::string frame;
    // The high bit marks the frame as final, so each message goes out in one piece.
    frame.push_back(static_cast<char>(0x80 | opcode));
    // The length takes one of three forms: up to 125 in the byte itself, up to 65535 as 126 and
    // two bytes, and beyond that as 127 and eight bytes. A payload of 300 gives 126, 1, 44.
    if (payload.size() < 126) {
      frame.push_back(static_cast<char>(payload.size()));
    } else if (payload.size() < 65536) {
      frame.push_back(126);
      frame.push_back(static_cast<char>(payload.size() >> 8));
      frame.push_back(static_cast<char>(payload.size() & 0xFF));
    } else {
      frame.push_back(127);
      for (int i = 7; i >= 0; --i) frame.push_back(static_cast<char>((payload.size() >> (8 * i)) & 0xFF));
    }
    frame.append(payload);
    // Keeps frames whole when one thread sends while another answers a ping from read_frame.
    std::lock_guard lock(write_mutex_);
    return c_.write_all(frame);
  }
  // Cuts one complete frame from the front of the buffer. While bytes are missing it returns
  // nothing and leaves the buffer untouched, so the caller can append more and try again.
  std::optional<Frame> take_frame() {
    const std::string& b = c_.buffered;
    if (b.size() < 2) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(b[0]);
    const auto b1 = static_cast<unsigned char>(b[1]);
    // The low seven bits are the length, or 126 or 127 as a sign that the real length follows in
    // two or eight bytes.
    std::size_t len = b1 & 0x7F;
    std::size_t at = 2;
    if (len == 126) {
      if (b.size() < 4) return std::nullopt;
      len = (static_cast<unsigned char>(b[2]) << 8) | static_cast<unsigned char>(b[3]);
      at = 4;
    } else if (len == 127) {
      if (b.size() < 10) return std::nullopt;
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | static_cast<unsigned char>(b[2 + i]);
      at = 10;
    }
    const bool masked = (b1 & 0x80) != 0;
    const std::size_t mask_at = at;
    // The four mask bytes stand between length and payload. A masked text of 5 bytes has its
    // payload at 6 and ends at 11.
    if (masked) at += 4;
    if (b.size() < at + len) return std::nullopt;
    Frame f{b0 & 0x0F, b.substr(at, len)};
    if (masked) {
      // XOR with the repeating four-byte mask. The mask is read from the buffer itself, so this
      // must run before the erase below.
      for (std::size_t i = 0; i < len; ++i) f.payload[i] = static_cast<char>(f.payload[i] ^ b[mask_at + (i % 4)]);
    }
    c_.buffered.erase(0, at + len);
    return f;
  }

  // Borrowed from the serving thread's stack, so the socket must not be used after the websocket
  // function returns.
  detail::FakeConnection& c_;
  std::mutex write_mutex_;
};

// Runs one accepting thread and one thread per connection, which reads requests in turn, records
// them and sends the test's replies. The test's thread and these threads share the recorded
// requests, the answer and the connection lists under one mutex.
class FakePlatform {
 public:
  using Answer = std::function<FakeReply(const FakeRequest&)>;

  // With an authority the server speaks TLS with its certificate; without, plain HTTP.
  FakePlatform(const TestAuthority* tls, Answer answer) : tls_(tls), answer_(std::move(answer)) {
    // Set for the whole process: TLS writes go through OpenSSL, which doesn't pass the
    // MSG_NOSIGNAL flag used for plain sends.
    std::signal(SIGPIPE, SIG_IGN);  // a client that goes mid-answer
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system for a free one; getsockname below reads back which it chose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    (void)::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    (void)::listen(fd_, 64);
    // Started last, when the port is known, the socket listens and the members the thread uses are
    // built.
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  // Answers 404 until a test sets its answer.
  explicit FakePlatform(const TestAuthority* tls)
      : FakePlatform(tls, [](const FakeRequest&) { return FakeReply::json(404, "{}"); }) {}
  ~FakePlatform() { stop(); }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // Replaces the answer; requests already being answered keep the old one.
  void set_answer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

  // Closes the listener and every open connection, and waits for their threads.
  void stop() {
    // Only the first call does the work, so a test may stop the server itself before the
    // destructor does.
    if (stopped_.exchange(true)) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // The acceptor must be gone before the lists are taken; otherwise it could still add a
    // connection that nobody shuts down or joins.
    if (acceptor_.joinable()) acceptor_.join();
    std::list<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      // Wakes threads blocked in a read; each then leaves its loop and closes its own descriptor.
      for (int c : open_) ::shutdown(c, SHUT_RDWR);
      // Moved out so that the joins run without the lock, which each serving thread needs once
      // more at its end. Holding it here would deadlock.
      threads.swap(threads_);
    }
    // A reply still in its delay, or a running answer function, is waited for.
    for (auto& t : threads) t.join();
  }

  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] std::string base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
  }
  [[nodiscard]] std::string ws_base() const {
    return std::string(tls_ ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_);
  }

  // Returns a copy made under the lock, so later requests don't change what the test is looking
  // at.
  [[nodiscard]] std::vector<FakeRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Requests whose path is `path`, with any method.
  [[nodiscard]] std::size_t count(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& r : requests_) n += r.path() == path ? 1 : 0;
    return n;
  }
  void forget_requests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }
  // Waits until at least `n` requests came in.
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Counts everything recorded since the start or the last forget_requests, so requests that
    // came before the call count too.
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= n; });
  }

 private:
  void accept_loop() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      // The way out when stop shuts the listener down.
      if (c < 0) return;
      // Sends small writes at once instead of holding them back to be joined with later ones.
      const int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex_);
      // Catches a connection accepted while stop was beginning: it is closed here and gets no
      // thread.
      if (stopped_) {
        ::close(c);
        return;
      }
      // The descriptor and its thread are added under one lock, so stop sees both or neither.
      open_.push_back(c);
      threads_.emplace_back([this, c] { serve(c); });
    }
  }

  // Reads one request and leaves what follows it in the buffer. Gives nothing when the connection
  // ends first, even halfway through a head or body. The reads have no time limit; stop ends them
  // by shutting the socket down.
  static std::optional<FakeRequest> read_request(detail::FakeConnection& c) {
    std::string& b = c.buffered;
    char buf[16384];
    std::size_t head_end = std::string::npos;
    while ((head_end = b.find("\r\n\r\n")) == std::string::npos) {
      const long n = c.read_some(buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      b.append(buf, static_cast<std::size_t>(n));
    }
    FakeRequest r;
    const std::string head = b.substr(0, head_end);
    // Drops the head and the four bytes of the blank line, so the buffer now starts with the body.
    b.erase(0, head_end + 4);
    std::size_t line_end = head.find("\r\n");
    const std::string first = head.substr(0, line_end);
    // In "GET /x HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4.
    const auto sp1 = first.find(' ');
    const auto sp2 = first.find(' ', sp1 + 1);
    r.method = first.substr(0, sp1);
    r.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t content_length = 0;
    while (line_end != std::string::npos) {
      const std::size_t start = line_end + 2;
      // Moved on before the line is examined, so skipping a line without a colon can't loop
      // forever. The last line has no line break after it and runs to the end of the head.
      line_end = head.find("\r\n", start);
      const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      r.headers.emplace_back(line.substr(0, colon), value);
    }
    // A request without this header is taken to have an empty body.
    if (auto cl = r.header("Content-Length")) content_length = std::stoul(*cl);
    while (b.size() < content_length) {
      const long n = c.read_some(buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      b.append(buf, static_cast<std::size_t>(n));
    }
    r.body = b.substr(0, content_length);
    b.erase(0, content_length);
    return r;
  }

  void serve(int fd) {
    {
      detail::FakeConnection c(fd, tls_ ? tls_->server_context() : nullptr);
      while (c.ok()) {
        auto request = read_request(c);
        if (!request) break;
        Answer answer;
        {
          std::lock_guard lock(mutex_);
          // Recorded before the answer is made, so requests that are later cut off or hung up on
          // count as well.
          requests_.push_back(*request);
          answer = answer_;
        }
        changed_.notify_all();
        // Runs a copy of the function without the lock, so it may call back into this object.
        // Several connections can run it at once, so state it captures needs its own protection.
        FakeReply reply = answer(*request);
        if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
        if (reply.hang_up) break;
        if (reply.websocket) {
          const std::string key = request->header("Sec-WebSocket-Key").value_or("");
          // The upgrade is proved by hashing the client's key joined with the protocol's fixed
          // text; a client checks the result and refuses a wrong one.
          const std::string accept_source = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
          unsigned char digest[SHA_DIGEST_LENGTH];
          SHA1(reinterpret_cast<const unsigned char*>(accept_source.data()), accept_source.size(), digest);
          const std::string head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Accept: " + detail::base64(digest, sizeof digest) + "\r\n\r\n";
          if (!c.write_all(head)) break;
          FakeWebSocket ws(c);
          // The connection closes when this function returns, so it must stay for as long as the
          // test needs the socket.
          reply.websocket(ws);
          break;
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + detail::reason_phrase(reply.status) + "\r\n";
        for (const auto& [n, v] : reply.headers) out += n + ": " + v + "\r\n";
        // The connection stays open after an answer, so the client needs the length to know where
        // the body ends.
        if (reply.status != 204 && reply.status != 304) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        out += "\r\n";
        if (reply.cut_after) {
          // The length sent above is that of the full body, so the early close shows the client a
          // truncated answer.
          out += reply.body.substr(0, *reply.cut_after);
          c.write_all(out);
          break;
        }
        out += reply.body;
        // After a complete answer the loop goes back for the next request on the same connection.
        if (!c.write_all(out)) break;
      }
    }
    std::lock_guard lock(mutex_);
    std::erase(open_, fd);
  }

  // Not owned; null means plain HTTP. The authority must live until stop has joined the threads.
  const TestAuthority* tls_;
  Answer answer_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  // Atomic because stop sets it without holding the mutex.
  std::atomic<bool> stopped_{false};
  std::thread acceptor_;
  // Guards answer_, requests_, open_ and threads_; mutable so the const readers can lock it.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FakeRequest> requests_;
  std::vector<int> open_;
  // Threads of finished connections stay here too, until stop joins them.
  std::list<std::thread> threads_;
};

}  // namespace corvalith::connector::testing
