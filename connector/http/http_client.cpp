/*
 * Sends HTTP requests with blocking libcurl calls on the blocking pool, so the awaiting
 * coroutine's thread is not held up. Client::send moves the request into a job that runs
 * Pool::perform, which sets up a fresh easy handle for each request and gathers the answer through
 * two callbacks. What lasts between requests sits in the Pool: the options and the share handle
 * with its locks. A TransportError means that no usable answer came back; an HTTP error status is
 * an ordinary Response.
 */
#include "connector/http/http_client.hpp"

#include <curl/curl.h>

#include <array>
#include <csignal>
#include <mutex>

#include "base/async/blocking.hpp"
#include "base/text/ascii.hpp"
#include "base/version.hpp"

namespace corvalith::connector::http {

namespace {

// libcurl's global set-up, once per process before the first handle. With
// CURLOPT_NOSIGNAL (the blocking pool's threads must not take signals) a peer
// that closes mid-write would raise SIGPIPE, so it is ignored, as the program does.
void init_curl_once() {
  // The initialiser of a function-local static runs once even when several threads arrive
  // together, and the late ones wait until it has finished.
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

// Both callbacks write here through their user pointer. It lives on the stack of perform, which
// outlasts the transfer.
struct Collected {
  Response response;
  std::size_t limit = kDefaultBodyLimit;
  bool too_large = false;
  bool in_final_head = true;
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* c = static_cast<Collected*>(user);
  const std::size_t bytes = size * n;
  // Checked before appending, so the body never grows past the limit: with a limit of 10 and 8
  // bytes held, a piece of 2 fits and a piece of 3 is refused whole.
  if (c->response.body.size() + bytes > c->limit) {
    c->too_large = true;
    return 0;  // ends the transfer
  }
  c->response.body.append(data, bytes);
  return bytes;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* c = static_cast<Collected*>(user);
  const std::size_t bytes = size * n;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new head: an interim 100 Continue's headers are not the answer's.
    c->response.headers.clear();
    return bytes;
  }
  const auto colon = line.find(':');
  // The blank line that ends a head lands here. It must still report all its bytes as taken, since
  // any other count makes libcurl abort the transfer.
  if (colon == std::string_view::npos) return bytes;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // Repeated names are kept as separate entries in order of arrival.
  c->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return bytes;
}

}  // namespace

// The handles that share connections, DNS answers and TLS sessions, and the
// locks libcurl asks for around each of them.
struct Client::Pool {
  explicit Pool(ClientOptions o) : options(std::move(o)) {
    init_curl_once();
    share = curl_share_init();
    // Without a share handle requests still work; each one just opens its own connection.
    if (share != nullptr) {
      curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Pool::lock);
      curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Pool::unlock);
      // libcurl keeps this address for the lock callbacks, so a Pool must stay where it was built;
      // the deleted copy operations rule out moves as well.
      curl_share_setopt(share, CURLSHOPT_USERDATA, this);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
  }
  ~Pool() {
    // The destructor body runs before the members go, so the mutexes still exist if libcurl locks
    // during the clean-up.
    if (share != nullptr) curl_share_cleanup(share);
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The access kind is ignored, so readers exclude each other too. unlock must work out the same
  // index from data, or it would release a mutex that isn't held.
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Pool*>(user)->locks[static_cast<std::size_t>(data) % kLocks].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Pool*>(user)->locks[static_cast<std::size_t>(data) % kLocks].unlock();
  }

  std::expected<Response, TransportError> perform(const Request& request) const;

  static constexpr std::size_t kLocks = 8;
  ClientOptions options;
  CURLSH* share = nullptr;
  mutable std::array<std::mutex, kLocks> locks;
};

std::expected<Response, TransportError> Client::Pool::perform(const Request& request) const {
  // Done before anything is allocated, so this return has nothing to free. A line break inside a
  // value would otherwise start a header line of its own.
  for (const auto& h : request.headers) {
    if (!valid_header_value(h.value) || h.name.empty()) {
      return std::unexpected(TransportError{"a header of the request holds a character headers can't carry"});
    }
  }
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return std::unexpected(TransportError{"the HTTP client couldn't start"});
  Collected collected;
  collected.limit = request.body_limit;
  char error_text[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  for (const auto& h : request.headers) {
    const std::string line = h.name + ": " + h.value;
    // libcurl copies the string, so line may go at the end of each round; the list itself must
    // live until the transfer is over.
    headers = curl_slist_append(headers, line.c_str());
  }
  // libcurl adds an "Expect: 100-continue" to larger bodies; platforms answer at once.
  headers = curl_slist_append(headers, "Expect:");
  if (share != nullptr) curl_easy_setopt(curl, CURLOPT_SHARE, share);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back to the caller as a 3xx answer, and the request's headers are not sent on
  // to another address.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  // A request's own timeout replaces the total one only; the connect timeout is still the
  // client's.
  const auto total = request.timeout.value_or(options.total_timeout);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
  if (!options.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
  if (!options.ca_bundle.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_bundle.c_str());
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &collected);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &collected);
  if (request.method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    // Naming HEAD as a custom method would leave libcurl waiting for the body that Content-Length
    // announces.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    // Changes just the method word; the POSTFIELDS options below decide what body is sent.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (request.body) {
    // libcurl does not copy this buffer, so the request must stay unchanged until the transfer
    // ends. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  } else if (request.method != "GET" && request.method != "HEAD") {
    // A body-less POST, PUT or DELETE says so ("Content-Length: 0").
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  // Must come before the clean-up, which destroys the handle that holds the status.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  // Tested ahead of code, because on_body ends the transfer by returning 0 and libcurl would
  // report that as a mere write error.
  if (collected.too_large) return std::unexpected(TransportError{"the answer was too large"});
  if (code != CURLE_OK) {
    // The buffer was zeroed at the start, so an empty one means libcurl left no details and the
    // general text for the code is used.
    std::string text = error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(code));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return std::unexpected(TransportError{std::move(text)});
  }
  collected.response.status = static_cast<int>(status);
  return std::move(collected.response);
}

Client::Client(ClientOptions options) : pool_(std::make_shared<Pool>(std::move(options))) {}

const ClientOptions& Client::options() const { return pool_->options; }

async::Task<std::expected<Response, TransportError>> Client::send(Request request) const {
  // The job owns a share of the pool and the whole request, so the Client may be destroyed while
  // the transfer is still running.
  auto job = [pool = pool_, request = std::move(request)] { return pool->perform(request); };
  auto done = co_await async::spawn_blocking(std::move(job));
  if (!done) co_return std::unexpected(TransportError{"the request was cancelled"});
  co_return std::move(*done);
}

// Compares names without regard to ASCII case and returns the first match. The view points into
// this Response, so it must not outlive it or be used after headers changes.
std::optional<std::string_view> Response::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    // Equal lengths also keep name[i] in range below.
    if (n.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i) same = base::ascii_lower(n[i]) == base::ascii_lower(name[i]);
    if (same) return std::string_view(v);
  }
  return std::nullopt;
}

std::string product_user_agent() { return "Corvalith/" + std::string(base::version()); }

// Tab is the one control character let through, and bytes from 128 up pass. Without the unsigned
// conversion those could be negative, fall below 32 and be refused.
bool valid_header_value(std::string_view value) noexcept {
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 32 && c != '\t') || c == 127) return false;
  }
  return true;
}

}  // namespace corvalith::connector::http
