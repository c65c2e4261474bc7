/*
 * Fetches text over HTTP with libcurl. The first fetch builds a process-wide share of connections,
 * DNS results and TLS sessions, and each fetch then makes its own handle and attaches it to that
 * share. The fetch loop performs one request per pass, follows an allowed redirect by going round
 * again, and otherwise turns the outcome into text or a sentence for the user.
 */
#include "studio/system/web_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "ziroraraz/sources/web_text.hpp"

namespace corvalith::studio {

namespace {

// Applies to each request, so a fetch with two redirects may take up to 15 s.
constexpr long kRequestLimitMs = 5000;
constexpr long kConnectLimitMs = 4000;
constexpr int kMostRedirects = 2;
constexpr const char* kUserAgent = "Corvalith/4.1.1";

// The process's one client: a share of connections and addresses that every
// request's own handle joins, so fetches reuse connections.
struct WebClient {
  CURLSH* share = nullptr;
  // One mutex for each kind of shared data, indexed by the number libcurl passes to the callbacks.
  std::mutex locks[CURL_LOCK_DATA_LAST];
};

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<WebClient*>(user)->locks[data].lock();
}
void unlock_share(CURL*, curl_lock_data data, void* user) { static_cast<WebClient*>(user)->locks[data].unlock(); }

struct Built {
  WebClient* client = nullptr;
  std::string error;
};

// The outcome is kept either way: after a failure client stays null and later fetches get the same
// error without another try.
const Built& web_client() {
  static const Built built = [] {
    Built b;
    // Being in the static's initializer, this runs once and before web_fetcher creates a handle.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      b.error = "the web client couldn't start";
      return b;
    }
    auto* client = new WebClient();  // lives for the process
    client->share = curl_share_init();
    if (client->share == nullptr) {
      b.error = "the web client couldn't start";
      return b;
    }
    // The share is set up fully before a handle joins it, since libcurl refuses changes to a share
    // in use.
    curl_share_setopt(client->share, CURLSHOPT_LOCKFUNC, lock_share);
    curl_share_setopt(client->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
    curl_share_setopt(client->share, CURLSHOPT_USERDATA, client);
    curl_share_setopt(client->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(client->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(client->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    b.client = client;
    return b;
  }();
  return built;
}

struct Body {
  std::string text;
  bool too_big = false;
};

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* b = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so text never passes the limit: 1,048,000 bytes held plus 1,000 more
  // is refused, while exactly 1,048,576 is kept.
  if (b->text.size() + n > kLargestWebAnswer) {
    b->too_big = true;
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error.
    return 0;
  }
  b->text.append(data, n);
  return n;
}

bool web_scheme(std::string_view url) {
  return (url.size() >= 7 && base::eq_ignore_ascii_case(url.substr(0, 7), "http://")) ||
         (url.size() >= 8 && base::eq_ignore_ascii_case(url.substr(0, 8), "https://"));
}

}  // namespace

std::expected<std::string, std::string> web_fetcher(const std::string& address) {
  std::string url(base::trim(address));
  if (!web_scheme(url)) return std::unexpected("only http and https addresses can be read");
  const auto& client = web_client();
  if (client.client == nullptr) return std::unexpected(client.error);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected("the web client couldn't start");
  // Redirects are followed here, not by the client: two at most, and only to http or https.
  for (int requested = 1;; ++requested) {
    // Fresh for each request, so a redirect's own text doesn't end up in the final answer.
    Body body;
    CURL* c = curl.get();
    // Clears the previous pass's options, among them the pointer to its Body, but keeps live
    // connections.
    curl_easy_reset(c);
    curl_easy_setopt(c, CURLOPT_SHARE, client.client->share);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, kRequestLimitMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kConnectLimitMs);
    // Keeps libcurl from using signals for its time limits, which matters in a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(c);
    // Comes before the code checks, because the refused write would otherwise show as a general
    // libcurl error.
    if (body.too_big) return std::unexpected("the answer is over 1024 KB: point at something smaller");
    if (code == CURLE_OPERATION_TIMEDOUT) return std::unexpected("it took too long to answer");
    if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) {
      return std::unexpected("nothing answered at that address");
    }
    if (code == CURLE_TOO_MANY_REDIRECTS) return std::unexpected("it sent the request round too many times");
    if (code != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(code)));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* next = nullptr;
    // Requests 1 and 2 may lead on; a redirect on request 3 falls through and is reported by its
    // status. libcurl gives the target as an absolute address, so a relative "/two" passes the
    // scheme check.
    if (status >= 300 && status < 400 && requested <= kMostRedirects &&
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next != nullptr && web_scheme(next)) {
      // next belongs to the handle, so it is copied before the handle is used again.
      url = next;
      continue;
    }
    if (status >= 200 && status <= 299) return base::to_valid_utf8(body.text);
    return std::unexpected("the address answered " + std::to_string(status));
  }
}

void install_web_fetcher() {
  static std::once_flag once;
  std::call_once(once, [] { ziroraraz::install_web_fetcher(web_fetcher); });
}

}  // namespace corvalith::studio
