/*
 * Asks a release feed over HTTP or HTTPS for a newer version and downloads the archive it names.
 * The check validates the settings, fetches the feed into memory and turns it into an offer. The
 * download takes that offer, fetches its URL through the same helper and hands the bytes back only
 * after their signature verifies against the configured key. Failures travel as records with a
 * code, a message and a hint for the user. The two steps share no state here, so the caller
 * carries the offer from one to the other.
 */
#include "apps/desktop/update/update_check.hpp"

#include <curl/curl.h>

#include <cstdlib>

#include "apps/desktop/update/update_signature.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/version.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};

// The fallback is a phrase, not a link, because callers splice the result into the middle of a
// sentence.
std::string page_or_default(const UpdateConfig& c) {
  return c.download_page.empty() ? std::string("the release page") : c.download_page;
}

UpdateFailure not_configured() {
  return {"not_configured", "Updates aren't set up for this copy of Corvalith.",
          "Set CORVALITH_UPDATE_URL and CORVALITH_UPDATE_PUBKEY to a release feed and its signing key, or update "
          "it the way it was installed."};
}

UpdateFailure feed_unavailable(const UpdateConfig& c) {
  return {"feed_unavailable", "The update feed isn't available right now.",
          "Try again in a few minutes. If it keeps happening, download the newest version from " +
              page_or_default(c) + "."};
}

UpdateFailure bad_signature(const UpdateConfig& c) {
  return {"bad_signature",
          "The download failed its signature check, so it was not installed. Nothing on this computer changed.",
          "It may have been damaged on the way. Try again later; if it keeps happening, download from " +
              page_or_default(c) + "."};
}

std::string host_of(std::string_view url) {
  auto start = url.find("://");
  if (start == std::string_view::npos) return std::string(url);
  url.remove_prefix(start + 3);
  return std::string(url.substr(0, url.find_first_of("/:?#")));
}

// The failure record of a request that didn't give a body.
UpdateFailure request_failure(const UpdateConfig& c, CURLcode code, long status, bool reading_body) {
  // These codes mean that no usable connection came about, so the hint is about the network and
  // names the feed's host.
  if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT ||
      code == CURLE_SEND_ERROR || code == CURLE_COULDNT_RESOLVE_PROXY) {
    return {"offline", "Corvalith couldn't reach the update server.",
            "Check that this computer is online (and that a firewall or VPN allows " + host_of(c.feed_url) +
                "), then press Check for updates."};
  }
  if (code == CURLE_RECV_ERROR || code == CURLE_PARTIAL_FILE || code == CURLE_BAD_CONTENT_ENCODING ||
      (code == CURLE_OK && reading_body)) {
    return {"download_failed", "The download stopped part way.", "Check your connection, then try again."};
  }
  (void)status;
  return {"download_failed", "The update server refused the download.", feed_unavailable(c).hint};
}

// Holds the result of one transfer and doubles as the state of the write callback. code tells
// whether the transfer worked and status what the server answered; a 404 page still arrives with
// CURLE_OK, so callers have to look at both.
struct Fetched {
  std::vector<std::uint8_t> body;
  CURLcode code = CURLE_OK;
  long status = 0;
  CURL* curl = nullptr;
  const DownloadProgress* progress = nullptr;
};

// curl calls this for each piece of the body. Returning fewer bytes than it was handed makes curl
// abort with CURLE_WRITE_ERROR, which is how the size limit works. The test runs before the
// insert, so the buffer holds at most kUpdateDownloadMax bytes (1 GiB), and a body of exactly that
// size still passes.
size_t append_body(char* data, size_t size, size_t n, void* user) {
  auto* f = static_cast<Fetched*>(user);
  if (f->body.size() + size * n > kUpdateDownloadMax) return 0;  // ends the transfer
  f->body.insert(f->body.end(), data, data + size * n);
  // Two cases mean no reporting: a null pointer, as in the feed request, and an empty
  // std::function, the default argument of download_update.
  if (f->progress != nullptr && *f->progress) {
    // curl reports -1 when the server sent no length; that becomes nullopt, so a caller can't
    // mistake it for a real total.
    curl_off_t length = -1;
    curl_easy_getinfo(f->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    (*f->progress)(size * n, length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                         : std::nullopt);
  }
  return size * n;
}

Fetched fetch(const std::string& url, std::chrono::seconds limit, const DownloadProgress* progress = nullptr) {
  Fetched f;
  f.progress = progress;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    f.code = CURLE_FAILED_INIT;
    return f;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Only the web: no file:, no other protocols, also after a redirect.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are followed, at most five, so the status read later is that of the last response.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Limits the whole transfer, not just the connecting. To curl a value of 0 means no limit at
  // all.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limit.count()));
  // Keeps curl from using signals for its timeouts, which would be a hazard in a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &append_body);
  f.curl = curl;
  // The callback writes into this local through its address, which holds because curl_easy_perform
  // returns only when the transfer is over.
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f);
  const std::string agent = "Corvalith/" + std::string(base::version());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  f.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
  // Frees the handle after the status was read from it. The curl pointer in the returned value is
  // dangling from here on and is meant for the callback alone.
  curl_easy_cleanup(curl);
  return f;
}

// A missing member and one that isn't a string both read as empty, so callers need just one test
// for "not there".
std::string member_text(const json::Value& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Trims the notes and caps their length. Blank notes and the stock sentence that only points
// elsewhere count as no notes.
std::optional<std::string> offer_notes(std::string body) {
  const auto start = body.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return std::nullopt;
  body = body.substr(start, body.find_last_not_of(" \t\r\n") - start + 1);
  if (body == "See the release notes on GitHub.") return std::nullopt;
  const std::string_view kept = base::take_chars(body, kUpdateNotesMax);
  // An equal size means that nothing was cut; otherwise an ellipsis marks the cut.
  if (kept.size() == body.size()) return body;
  return std::string(kept) + "\u2026";
}

// Splits a version into its numbers: "v2.0.1-rc1" loses the "v" and the suffix and gives {2, 0,
// 1}. A part that doesn't start with a number counts as 0, since strtol then returns 0.
std::vector<long> version_numbers(std::string_view v) {
  if (v.starts_with('v') || v.starts_with('V')) v.remove_prefix(1);
  v = v.substr(0, v.find_first_of("-+"));
  std::vector<long> out;
  while (!v.empty()) {
    const auto dot = v.find('.');
    // strtol needs a terminated string, which a view into the middle of the version is not.
    const std::string part(v.substr(0, dot));
    char* end = nullptr;
    out.push_back(std::strtol(part.c_str(), &end, 10));
    if (dot == std::string_view::npos) break;
    v.remove_prefix(dot + 1);
  }
  return out;
}

}  // namespace

UpdateConfig update_config_from_environment(UpdateConfig settings) {
  // A variable that is set but empty still replaces the setting, so an empty URL or key in the
  // environment turns updates off.
  if (const char* v = std::getenv("CORVALITH_UPDATE_URL")) settings.feed_url = v;
  if (const char* v = std::getenv("CORVALITH_UPDATE_PUBKEY")) settings.public_key = v;
  if (const char* v = std::getenv("CORVALITH_UPDATE_PAGE")) settings.download_page = v;
  return settings;
}

bool is_newer_version(std::string_view offered, std::string_view current) {
  auto a = version_numbers(offered);
  auto b = version_numbers(current);
  // Pads the shorter list with zeros so that 1.2 equals 1.2.0. The vectors then compare number by
  // number: {1, 10, 0} is above {1, 9, 9}, though as text "1.10.0" would sort below.
  a.resize(std::max(a.size(), b.size()));
  b.resize(a.size());
  return a > b;
}

std::expected<std::optional<UpdateOffer>, UpdateFailure> read_update_feed(std::string_view document,
                                                                         std::string_view current_version,
                                                                         const UpdateConfig& config) {
  auto v = json::parse_value(document);
  if (!v || !v->is_object()) return std::unexpected(feed_unavailable(config));
  UpdateOffer offer;
  offer.version = member_text(*v, "version");
  if (offer.version.empty()) return std::unexpected(feed_unavailable(config));
  // Comes before the platform lookup, so a feed with nothing newer is no error even if it lacks a
  // build for this computer.
  if (!is_newer_version(offer.version, current_version)) return std::nullopt;
  offer.notes = offer_notes(member_text(*v, "notes"));
  if (auto date = v->find("pub_date"); date != v->end() && date->is_string()) offer.published_at = date->get<std::string>();
  const auto platforms = v->find("platforms");
  // Points into the parsed document, so it is valid only while v lives.
  const json::Value* mine = nullptr;
  if (platforms != v->end() && platforms->is_object()) {
    if (auto it = platforms->find(std::string(kUpdatePlatform)); it != platforms->end() && it->is_object()) mine = &*it;
  }
  // An entry without a URL or signature counts as no build at all; every offer returned below
  // therefore has both.
  if (mine == nullptr || member_text(*mine, "url").empty() || member_text(*mine, "signature").empty()) {
    return std::unexpected(UpdateFailure{"no_build", "The newest release has no automatic update for this computer.",
                                         "Download it from " + page_or_default(config) + " instead."});
  }
  offer.url = member_text(*mine, "url");
  offer.signature = member_text(*mine, "signature");
  return offer;
}

std::expected<std::optional<UpdateOffer>, UpdateFailure> check_for_app_update(const UpdateConfig& config,
                                                                             std::string_view current_version,
                                                                             std::chrono::seconds limit) {
  if (config.feed_url.empty() || config.public_key.empty()) return std::unexpected(not_configured());
  // A key that can't be read means no download could ever be accepted.
  if (!read_minisign_key(config.public_key)) return std::unexpected(bad_signature(config));
  auto f = fetch(config.feed_url, limit);
  // Only a plain 200 counts. A transport error gets its own record, while any other status is
  // reported as an unavailable feed.
  if (f.code != CURLE_OK || f.status != 200) {
    // An error status or a body that can't be used: the feed is unavailable.
    if (f.code == CURLE_OK) return std::unexpected(feed_unavailable(config));
    return std::unexpected(request_failure(config, f.code, f.status, false));
  }
  return read_update_feed(std::string_view(reinterpret_cast<const char*>(f.body.data()), f.body.size()),
                          current_version, config);
}

std::expected<std::vector<std::uint8_t>, UpdateFailure> download_update(const UpdateConfig& config,
                                                                       const UpdateOffer& offer,
                                                                       std::chrono::seconds limit,
                                                                       const DownloadProgress& progress) {
  auto key = read_minisign_key(config.public_key);
  if (!key) return std::unexpected(bad_signature(config));
  auto f = fetch(offer.url, limit, &progress);
  if (f.code != CURLE_OK) return std::unexpected(request_failure(config, f.code, f.status, false));
  if (f.status != 200) {
    return std::unexpected(UpdateFailure{"download_failed", "The update server refused the download.",
                                         feed_unavailable(config).hint});
  }
  // The check covers the complete body, so nothing reaches the caller before it passes. The exact
  // cause goes to the log; the user gets the general record.
  if (auto ok = verify_minisign(*key, offer.signature, f.body); !ok) {
    base::log_error(kLog, "update download failed error={}", ok.error().message);
    return std::unexpected(bad_signature(config));
  }
  // A member of a local isn't moved implicitly, so without std::move the whole archive would be
  // copied.
  return std::move(f.body);
}

UpdateFailure bad_signature_failure(const UpdateConfig& config) { return bad_signature(config); }

// Same condition as the first test in check_for_app_update; the two have to change together.
bool updates_configured(const UpdateConfig& config) {
  return !config.feed_url.empty() && !config.public_key.empty();
}

}  // namespace corvalith::desktop
