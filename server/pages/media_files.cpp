/*
 * Answers a request for a media file: check the id, find the record, check its type, open the
 * file, then build a full or partial answer. Each step can end the request with its own error, and
 * the file is opened only after the others have passed. From there the descriptor belongs to
 * stream_media_file, which hands it on to the response body.
 */
#include "server/pages/media_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <fmt/core.h>

#include "engine/designs/media_files.hpp"
#include "engine/engine.hpp"
#include "store/tables/design/media.hpp"
#include "server/http/api_error.hpp"
#include "server/http/byte_range.hpp"
#include "server/config.hpp"

namespace corvalith::server {

namespace {

ApiError missing_file() { return not_found_error("file"); }

// Holds the descriptor in a shared pointer whose deleter closes it, so the file stays open until
// the last copy, such as the one in a response body, is gone.
std::shared_ptr<int> own_fd(int fd) {
  return std::shared_ptr<int>(new int(fd), [](int* p) {
    ::close(*p);
    delete p;
  });
}

}  // namespace

Response stream_media_file(int fd, std::string_view mime, std::string_view cache_policy, const Headers& headers) {
  // Taken over before the first return, so the error and 416 answers close the descriptor as well.
  auto file = own_fd(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0) return api_error_response(missing_file());
  const auto size = static_cast<std::uint64_t>(st.st_size);

  Response r;
  r.headers.set("content-type", std::string(mime));
  r.headers.set("accept-ranges", "bytes");
  r.headers.set("cache-control", std::string(cache_policy));
  r.headers.set("x-content-type-options", "nosniff");
  r.headers.set("content-security-policy", "default-src 'none'; sandbox");
  r.headers.set("referrer-policy", "no-referrer");

  const std::string* range_header = headers.find("range");
  if (!range_header) {
    r.body = FileBody{file, 0, size};
    return r;
  }
  std::optional<ByteRange> range;
  // A header that fails the text check is never parsed; the range stays empty and ends in 416,
  // just like one the parser refuses.
  if (is_visible_header_text(*range_header)) range = parse_byte_range(*range_header, size);
  if (!range) {
    Response refused = Response::empty(416);
    refused.headers.set("content-range", fmt::format("bytes */{}", size));
    return refused;
  }
  r.status = 206;
  r.headers.set("content-range", fmt::format("bytes {}-{}/{}", range->start, range->end, size));
  // Both ends are inclusive: bytes 0 to 99 are 99 - 0 + 1 = 100 bytes.
  r.body = FileBody{file, range->start, range->end - range->start + 1};
  return r;
}

async::Task<Response> serve_media_file(EngineRef engine, std::string id, Headers headers) {
  // No id that could name something outside the media folder is looked up.
  if (!store::is_safe_media_id(id)) co_return api_error_response(missing_file());
  auto lookup = engine::find_media_file(engine->store_handle(), std::move(id));
  auto found = co_await std::move(lookup);
  if (!found) co_return api_error_response(api_error_from_engine(std::move(found.error())));
  // The outer result tells whether the search itself worked, the inner one whether it found a
  // file.
  if (!*found) co_return api_error_response(missing_file());
  // Only the types the media library takes in: a browser source plays them all.
  if (!store::is_known_media_mime((*found)->item.mime)) {
    co_return api_error_response(api_error(415, "unsupported_media",
                                           "This file isn't an image, sound or video Corvalith can play.",
                                           "Upload it again from the media library."));
  }
  auto open = engine::open_media_file((*found)->path);
  auto opened = co_await std::move(open);
  // A job that never ran is the program's fault, not a missing file.
  if (!opened) co_return api_error_response(api_error_from_engine(std::move(opened.error())));
  // A negative descriptor must be stopped here, because stream_media_file would take it over and
  // close it.
  if (*opened < 0) co_return api_error_response(missing_file());
  co_return stream_media_file(*opened, (*found)->item.mime, "private, max-age=3600", headers);
}

}  // namespace corvalith::server
