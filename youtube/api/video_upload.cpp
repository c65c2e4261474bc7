/*
 * Sends a video file to YouTube in chunks that can be resumed. youtube_upload_video hands its
 * arguments to run_resumable_upload, which opens a session, then loops: read a chunk at the
 * current offset, send it, and let the answer move the offset, repeat the chunk, or end the
 * upload. After a lost answer or a passing server failure the loop first asks the session what it
 * holds, because the bytes may have arrived all the same. Separate counters track stalls, answers
 * that moved nothing, and refused tokens. The session's address is checked before a chunk or a
 * token goes to it.
 */
#include "youtube/api/video_upload.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "connector/answer_reading.hpp"
#include "connector/http/form_encoding.hpp"
#include "youtube/api/thumbnails.hpp"

namespace corvalith::youtube {

namespace {

using Outcome = std::expected<std::string, YoutubeError>;
using Wait = std::function<async::Task<void>(std::chrono::milliseconds)>;

constexpr base::LogTarget kLog{"corvalith_youtube::upload"};
// Each counter allows four retries: the failure that brings it to five ends the upload.
constexpr unsigned kMostRetries = 4;
constexpr std::uint64_t kBytesPerSecond = 131'072;
constexpr std::int64_t kChunkBaseSeconds = 30;
constexpr std::uint64_t kMostAddedSeconds = 570;
constexpr std::uint16_t kHttpsPort = 443;
constexpr std::string_view kGoogleApiDomain = "googleapis.com";
constexpr std::string_view kYoutubeDomain = "youtube.com";
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// For endings where the video may already exist: the last chunk got no usable answer, or the
// session's status couldn't be learned. Sending the file again could then make a second video,
// which is why the text asks for a look first.
YoutubeError stopped_answering() {
  return YoutubeError::Refused{
      "YouTube stopped answering while the video was going up. It may already have it: check YouTube Studio before "
      "sending it again"};
}

// 2, 4, 8, 16 s for the counts 1 to 4.
std::chrono::milliseconds retry_wait(unsigned count) { return std::chrono::seconds(std::int64_t{1} << count); }

// Turns the index of the last held byte into the offset of the next one. range_last_byte can
// return the largest value; adding one to that would wrap to 0 and read as nothing held.
std::uint64_t one_past(std::uint64_t byte) { return byte == kLargest ? kLargest : byte + 1; }

// Visible ASCII, spaces and tabs: what a header must hold to be read as text.
bool is_header_text(std::string_view value) {
  // The cast makes bytes from 128 up compare as 128 to 255 whether char is signed or not, so they
  // fail the upper bound.
  return std::all_of(value.begin(), value.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 32 && c <= 126) || c == '\t';
  });
}

// The id of a finished upload's answer: an object whose "id" is a string.
std::optional<std::string> video_id_of(const json::Value& answer) {
  return answer.is_object() ? connector::text_at(answer, "/id") : std::nullopt;
}

bool is_domain_or_below(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// The port an address names, or the scheme's own for none (or an empty one).
std::optional<std::uint16_t> effective_port(const boost::urls::url_view& url, std::string_view scheme) {
  if (url.has_port() && !url.port().empty()) {
    // port_number() gives 0 for digits that don't fit 16 bits, so a port written as 0 ends here
    // too.
    if (url.port_number() == 0) return std::nullopt;  // not a number that fits
    return url.port_number();
  }
  if (scheme == "https") return kHttpsPort;
  if (scheme == "http") return std::uint16_t{80};
  return std::nullopt;
}

// Asks for the id after a chunk was answered 200 or 201 with a body that isn't JSON. It sends up
// to five status queries with waits of 2, 4, 8 and 16 s between them, and no file data. Resume and
// Transient both mean ask again. The pending error reaches the caller only if it is SignInNeeded;
// otherwise the stopped-answering text is returned.
async::Task<Outcome> confirm_upload_end(Api& api, std::string session, std::string token, std::uint64_t total,
                                        YoutubeError pending, const Wait& wait) {
  for (unsigned attempt = 0; attempt <= kMostRetries; ++attempt) {
    auto asking = query_upload_status(api.http(), session, token, total);
    UploadStatus status = co_await std::move(asking);
    if (auto* done = std::get_if<upload_status::Done>(&status)) co_return std::move(done->video_id);
    // A session that is gone can't name the video any more, so further queries are pointless.
    if (std::holds_alternative<upload_status::Gone>(status)) break;
    if (std::holds_alternative<upload_status::NeedsSignIn>(status)) {
      auto renewing = api.refresh_after_rejection(token);
      auto renewed = co_await std::move(renewing);
      if (!renewed) {
        // Kept for the check after the loop: a renewal that needs a sign-in is reported as such,
        // while one that failed for another reason ends in the stopped-answering text.
        pending = std::move(renewed.error());
        break;
      }
      token = std::move(*renewed);
    }
    // No wait after the fifth query, since nothing follows it. A renewed token waits like any
    // other round.
    if (attempt < kMostRetries) {
      auto waiting = wait(retry_wait(attempt + 1));
      co_await std::move(waiting);
    }
  }
  if (std::holds_alternative<YoutubeError::SignInNeeded>(pending)) co_return std::unexpected(std::move(pending));
  co_return std::unexpected(stopped_answering());
}

}  // namespace

// Returns views of literals, not of the argument, so the result stays valid after the argument is
// gone. The match is case-sensitive: "Public" gives "private".
std::string_view upload_privacy(std::string_view privacy) noexcept {
  if (privacy == "public") return "public";
  if (privacy == "unlisted") return "unlisted";
  return "private";
}

json::Value video_upload_body(const connector::VideoUpload& upload) {
  // The tags start as an empty array, so a video without tags sends [] instead of leaving the
  // field out.
  json::Value snippet = {{"title", upload.title}, {"description", upload.description}, {"tags", json::Value::array()}};
  for (const auto& tag : upload.tags) snippet["tags"].push_back(tag);
  if (upload.category_id) snippet["categoryId"] = *upload.category_id;
  return {{"snippet", std::move(snippet)},
          {"status",
           {{"privacyStatus", upload_privacy(upload.privacy)}, {"selfDeclaredMadeForKids", upload.made_for_kids}}}};
}

// Counts whole 128 KiB pieces: an 8 MiB chunk has 64 of them and gets 94 s, while a chunk of
// 131,071 bytes adds nothing and gets 30 s. The cap makes 600 s the longest limit.
std::chrono::seconds chunk_upload_limit(std::uint64_t chunk_bytes) noexcept {
  const auto added = std::min(chunk_bytes / kBytesPerSecond, kMostAddedSeconds);
  return std::chrono::seconds(kChunkBaseSeconds + static_cast<std::int64_t>(added));
}

// For "bytes=0- +12 " the part after the last dash is trimmed to "+12", loses its plus and gives
// 12. Without a dash the whole header is read as the number.
std::optional<std::uint64_t> range_last_byte(std::optional<std::string_view> header) {
  if (!header || !is_header_text(*header)) return std::nullopt;
  const auto dash = header->rfind('-');
  std::string_view digits = base::trim(dash == std::string_view::npos ? *header : header->substr(dash + 1));
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (!base::is_ascii_digits(digits)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the product can't wrap. At 1844674407370955161 a next digit of
    // 5 still fits and gives exactly the largest value; a 6 saturates. Once saturated, the value
    // stays there whatever digits follow.
    value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
  }
  return value;
}

// Two ways to pass: a platform domain over HTTPS on port 443, or the same scheme, host and port as
// the API base. User info fails both, and so does an address that isn't absolute.
bool is_trusted_upload_address(std::string_view address, std::string_view api_base) {
  const auto parsed = boost::urls::parse_absolute_uri(address);
  if (!parsed) return false;
  const std::string scheme = base::ascii_lower(parsed->scheme());
  // The encoded host: an escaped one never counts as a platform domain.
  const std::string host = base::ascii_lower(std::string_view(parsed->encoded_host()));
  const bool has_host = parsed->has_authority() && !host.empty();
  // Port 443 may be written out or implied. The host is compared with its escapes in place: in
  // "www%2egoogleapis.com" the character before the domain is an "e", not a dot.
  if (scheme == "https" && !parsed->has_userinfo() && effective_port(*parsed, scheme) == kHttpsPort && has_host &&
      (is_domain_or_below(host, kGoogleApiDomain) || is_domain_or_below(host, kYoutubeDomain))) {
    return true;
  }
  // Parsed after the domain rule, so a base that can't be read still leaves the platform's own
  // addresses usable.
  const auto base = boost::urls::parse_absolute_uri(api_base);
  if (!base || !has_host || parsed->has_userinfo()) return false;
  const std::string base_scheme = base::ascii_lower(base->scheme());
  // Two ports that can't be determined would compare equal as empty optionals, so a known port is
  // required as well.
  return scheme == base_scheme && host == base::ascii_lower(std::string_view(base->encoded_host())) &&
         effective_port(*parsed, scheme).has_value() &&
         effective_port(*parsed, scheme) == effective_port(*base, base_scheme);
}

// Posts the video's details and its size and returns the address from the Location header, to
// which the chunks then go. Any 2xx answer counts, but one without a readable Location is an
// error.
async::Task<std::expected<std::string, YoutubeError>> start_upload_session(Api& api,
                                                                         const connector::VideoUpload& upload,
                                                                         std::uint64_t total) {
  const std::string body = json::value_to_text(video_upload_body(upload));
  const std::string address = connector::http::with_query(upload_base(api.endpoints().api_base) + "/videos",
                                                          {{"uploadType", "resumable"}, {"part", "snippet,status"}});
  auto getting = api.current_access_token();
  auto token = co_await std::move(getting);
  if (!token) co_return std::unexpected(std::move(token.error()));
  // Runs at most twice. A 401 on the first attempt renews the token and goes round again; on the
  // second it falls through to the general error below.
  for (int attempt = 1;; ++attempt) {
    // Built anew in each round, because sending moves the request away and the token may have
    // changed.
    connector::http::Request r{.method = "POST",
                               .url = address,
                               .headers = {{"Authorization", "Bearer " + *token, true},
                                           {"Content-Type", "application/json"},
                                           {"X-Upload-Content-Type", "video/*"},
                                           {"X-Upload-Content-Length", std::to_string(total)}},
                               .body = body};
    auto sending = api.http().send(std::move(r));
    auto answer = co_await std::move(sending);
    if (!answer) co_return std::unexpected(youtube_error_from_transport(answer.error()));
    if (answer->status == 401 && attempt == 1) {
      auto renewing = api.refresh_after_rejection(*token);
      auto renewed = co_await std::move(renewing);
      if (!renewed) co_return std::unexpected(std::move(renewed.error()));
      *token = std::move(*renewed);
      continue;
    }
    if (answer->status < 200 || answer->status > 299) co_return std::unexpected(youtube_error_from_response(*answer));
    const auto location = answer->header("Location");
    if (!location || !is_header_text(*location)) {
      co_return std::unexpected(YoutubeError::Unexpected{"YouTube didn't open an upload"});
    }
    // The session's address gets the token with every chunk.
    if (!is_trusted_upload_address(*location, api.endpoints().api_base)) {
      co_return std::unexpected(YoutubeError::Unexpected{"YouTube sent the upload somewhere unexpected"});
    }
    co_return std::string(*location);
  }
}

async::Task<UploadStatus> query_upload_status(const connector::http::Client& http, std::string session,
                                              std::string token, std::uint64_t total) {
  connector::http::Request r{.method = "PUT",
                             .url = std::move(session),
                             .headers = {{"Authorization", "Bearer " + token, true},
                                         {"Content-Range", "bytes */" + std::to_string(total)},
                                         {"Content-Length", "0"}}};
  auto sending = http.send(std::move(r));
  auto answer = co_await std::move(sending);
  if (!answer) co_return upload_status::Transient{};
  switch (answer->status) {
    case 200:
    case 201: {
      // The upload is finished, but without a readable id there is nothing to return, so the
      // caller is told to ask again.
      auto parsed = json::parse_value(answer->body);
      auto id = parsed ? video_id_of(*parsed) : std::nullopt;
      if (id) co_return upload_status::Done{std::move(*id)};
      co_return upload_status::Transient{};
    }
    case 308: {
      // "bytes=0-3" means four bytes are held, so the upload goes on at offset 4. A missing or
      // unreadable Range counts as nothing held.
      const auto last = range_last_byte(answer->header("Range"));
      co_return upload_status::Resume{last ? one_past(*last) : 0};
    }
    case 401: co_return upload_status::NeedsSignIn{};
    case 404:
    case 410: co_return upload_status::Gone{};
    default: co_return upload_status::Transient{};
  }
}

// Sends the whole file and returns the new video's id. upload, source and progress are references
// and must outlive the task. An empty file is refused before any request, and from then on offset
// stays between 0 and total - 1, so each chunk has at least one byte.
async::Task<std::expected<std::string, YoutubeError>> run_resumable_upload(Api& api,
                                                                         const connector::VideoUpload& upload,
                                                                         connector::UploadSource& source,
                                                                         const connector::UploadProgress& progress,
                                                                         UploadOptions options) {
  // Read once and used for the session and every range; a file that changes size later shows up as
  // a read of the wrong length.
  const std::uint64_t total = source.len();
  if (total == 0) co_return std::unexpected(YoutubeError::Refused{"that file is empty"});
  if (!options.wait) options.wait = [](std::chrono::milliseconds d) { return async::sleep_for(d); };
  // A chunk size of 0 would make an empty chunk whose range ends before it starts.
  const std::uint64_t chunk_bytes = std::max<std::uint64_t>(options.chunk_bytes, 1);
  auto opening = start_upload_session(api, upload, total);
  auto session = co_await std::move(opening);
  if (!session) co_return std::unexpected(std::move(session.error()));
  // start_upload_session keeps its token to itself and may have renewed it, so the current one is
  // fetched here.
  auto getting = api.current_access_token();
  auto token = co_await std::move(getting);
  if (!token) co_return std::unexpected(std::move(token.error()));

  const auto report = [&](std::uint64_t held) {
    if (progress) progress(held, total);
  };
  // Puts the new token where all later requests read it. The lambda captures by reference and must
  // outlive the task it returns; both live in this coroutine.
  const auto renew = [&]() -> async::Task<std::expected<void, YoutubeError>> {
    auto renewing = api.refresh_after_rejection(*token);
    auto renewed = co_await std::move(renewing);
    if (!renewed) co_return std::unexpected(std::move(renewed.error()));
    *token = std::move(*renewed);
    co_return std::expected<void, YoutubeError>{};
  };
  // The offset where the next chunk starts: the bytes before it are taken as held by the session.
  std::uint64_t offset = 0;
  unsigned stalls = 0;     // failures without progress: no answer, 5xx, passing status failures
  unsigned standstill = 0;  // 308 answers that moved nothing
  unsigned sign_ins = 0;    // 401 answers since the last progress
  // Set after a failure that leaves open whether the chunk arrived. It stays set until a status
  // query returns Resume, so the other outcomes that go on ask again before sending.
  bool check_first = false;
  report(0);

  for (;;) {
    if (check_first) {
      auto asking = query_upload_status(api.http(), *session, *token, total);
      UploadStatus status = co_await std::move(asking);
      if (auto* resume = std::get_if<upload_status::Resume>(&status)) {
        // A held count above the offset means the failed chunk did arrive, at least in part, so
        // the retries start afresh. An equal or lower one leaves the counters as they are.
        if (resume->offset > offset) {
          stalls = 0;
          standstill = 0;
        }
        // A session that holds every byte gets the last one again: its answer carries the id.
        offset = std::min(resume->offset, total - 1);
        // Can be lower than the last report: the offset follows the session even when it holds
        // less than was thought.
        report(offset);
        check_first = false;
      } else if (auto* done = std::get_if<upload_status::Done>(&status)) {
        // The lost answer was the one that finished the upload, so the id comes from the status
        // and nothing is sent again.
        report(total);
        base::log_info(kLog, "YouTube: the video went up");
        co_return std::move(done->video_id);
      } else if (std::holds_alternative<upload_status::NeedsSignIn>(status)) {
        // A second 401 after a renewal means a new token didn't help, so the user has to sign in.
        if (sign_ins != 0) co_return std::unexpected(YoutubeError::SignInNeeded{});
        sign_ins = 1;
        auto renewing = renew();
        if (auto renewed = co_await std::move(renewing); !renewed) co_return std::unexpected(std::move(renewed.error()));
        continue;
      } else if (std::holds_alternative<upload_status::Gone>(status)) {
        co_return std::unexpected(
            YoutubeError::Refused{"YouTube no longer has this upload session. Start the upload again"});
      } else {
        // Shares its counter with failed chunks, so the waits keep doubling across both kinds of
        // failure.
        if (++stalls > kMostRetries) co_return std::unexpected(stopped_answering());
        auto waiting = options.wait(retry_wait(stalls));
        co_await std::move(waiting);
        continue;
      }
    }

    // With 10 bytes and chunks of 4 the lengths are 4, 4 and 2. Taking the minimum of what is left
    // avoids adding a large chunk size to the offset, which could overflow.
    const std::uint64_t length = std::min(total - offset, chunk_bytes);
    const bool last = offset + length >= total;
    // Read from the source each time, also for a repeat, so the source must be able to go back to
    // an earlier offset.
    auto bytes = source.read_at(offset, length);
    if (!bytes) co_return std::unexpected(YoutubeError::Refused{"the file couldn't be read: " + bytes.error()});
    // More bytes than asked is as wrong as fewer: the range sent would not match.
    if (bytes->size() != length) co_return std::unexpected(YoutubeError::Refused{"the file changed while it was being sent"});
    // The range's end is inclusive: 2 bytes at offset 8 of 10 are "bytes 8-9/10".
    connector::http::Request r{
        .method = "PUT",
        .url = *session,
        .headers = {{"Authorization", "Bearer " + *token, true},
                    {"Content-Range", fmt::format("bytes {}-{}/{}", offset, offset + length - 1, total)}},
        .body = std::move(*bytes),
        .timeout = chunk_upload_limit(length)};
    auto sending = api.http().send(std::move(r));
    auto answer = co_await std::move(sending);

    if (!answer) {
      if (++stalls > kMostRetries) {
        // Before the last chunk the video can't be complete, so the transport error is reported as
        // it is. After it the video may be there.
        co_return std::unexpected(last ? stopped_answering() : youtube_error_from_transport(answer.error()));
      }
      auto waiting = options.wait(retry_wait(stalls));
      co_await std::move(waiting);
      check_first = true;
      continue;
    }
    const int code = answer->status;
    if (code == 200 || code == 201) {
      report(total);
      auto parsed = json::parse_value(answer->body);
      // A success code with an unreadable body: the video is probably there, so its id is asked
      // for instead of sending anything again. JSON without an id isn't asked about and ends in an
      // error below.
      if (!parsed) {
        auto confirming = confirm_upload_end(api, *session, *token, total,
                                             YoutubeError::Unreachable{redact_secrets(json::to_text(parsed.error()))},
                                             options.wait);
        co_return co_await std::move(confirming);
      }
      auto id = video_id_of(*parsed);
      if (!id) co_return std::unexpected(YoutubeError::Unexpected{"YouTube didn't say the new video's id"});
      base::log_info(kLog, "YouTube: the video went up");
      co_return std::move(*id);
    }
    if (code == 308) {
      std::uint64_t next = offset;
      if (const auto held = range_last_byte(answer->header("Range"))) {
        // Keeps the new offset within the chunk just sent: it can't go back, nor past bytes that
        // were sent. With 4 bytes sent from offset 0, "bytes=0-1" gives 2, and the next chunk
        // starts there. Without a Range it stays put.
        next = std::max(offset, std::min(offset + length, one_past(*held)));
      }
      // Holding every byte without giving the id: the last byte again gets the answer that does.
      next = std::min(next, total - 1);
      if (next > offset) {
        offset = next;
        stalls = 0;
        standstill = 0;
        sign_ins = 0;
        report(offset);
        continue;
      }
      // The session did answer, so its state is known and the same chunk goes again after the
      // wait, without a status query.
      if (++standstill > kMostRetries) {
        co_return std::unexpected(YoutubeError::Refused{"YouTube isn't taking the file right now; try again later"});
      }
      auto waiting = options.wait(retry_wait(standstill));
      co_await std::move(waiting);
      report(offset);
      continue;
    }
    // The chunk was refused for its token, so it is sent again as it is once the token is renewed,
    // with no wait.
    if (code == 401) {
      if (sign_ins != 0) co_return std::unexpected(YoutubeError::SignInNeeded{});
      sign_ins = 1;
      auto renewing = renew();
      if (auto renewed = co_await std::move(renewing); !renewed) co_return std::unexpected(std::move(renewed.error()));
      continue;
    }
    // The server may have stored the chunk before failing, so the status is asked before anything
    // is sent again.
    if (code == 500 || code == 502 || code == 503 || code == 504) {
      if (++stalls > kMostRetries) {
        co_return std::unexpected(last ? stopped_answering()
                                       : YoutubeError::Refused{"YouTube kept answering " + std::to_string(code) +
                                                               "; try again later"});
      }
      auto waiting = options.wait(retry_wait(stalls));
      co_await std::move(waiting);
      check_first = true;
      continue;
    }
    // Any other code ends the upload at once, without a retry.
    co_return std::unexpected(youtube_error_from_response(*answer));
  }
}

// Runs the upload with the default chunk size and timer and turns its errors into connector
// errors. The shared pointers, the details and the callback are parameters of this coroutine, so
// they stay alive while the inner task uses them by reference. A null source gets the same text as
// an empty file.
connector::Op<std::string> youtube_upload_video(std::shared_ptr<Api> api,
                                               std::shared_ptr<connector::UploadSource> source,
                                               connector::VideoUpload upload, connector::UploadProgress progress) {
  if (!source) co_return std::unexpected(connector_error_from_youtube(YoutubeError::Refused{"that file is empty"}));
  auto uploading = run_resumable_upload(*api, upload, *source, progress);
  auto id = co_await std::move(uploading);
  if (!id) co_return std::unexpected(connector_error_from_youtube(std::move(id.error())));
  co_return std::move(*id);
}

}  // namespace corvalith::youtube
