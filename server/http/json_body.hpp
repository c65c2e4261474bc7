// The one reader of JSON request bodies: the declared size, the content type,
// the body under the route's limit, then exactly one JSON value decoded into
// the route's body type. Every failure is an ApiError the route answers with.
//
//   auto body = co_await read_json_body<core::Timer>(request);
//   if (!body) co_return api_error_response(std::move(body.error()));
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/codec.hpp"
#include "base/json/text_reader.hpp"
#include "server/http/api_error.hpp"
#include "server/http/message.hpp"

namespace corvalith::server {

inline constexpr std::uint64_t kJsonBodyLimit = 1'048'576;

// The 413 answer when the declared length passes 1 MiB; none otherwise.
std::optional<ApiError> too_large_error(const Request& request);

// application/json, or any application/...+json, parameters ignored.
bool is_json_content_type(std::string_view value);

// The body text, after the size and type checks.
async::Task<std::expected<std::string, ApiError>> read_json_text(Request& request);

using DecodeBody = std::function<json::Status(json::Deserializer&)>;
// Decodes `text` with `decode`, telling bad JSON from a body that doesn't fit.
std::expected<void, ApiError> decode_json_body(std::string_view text, const DecodeBody& decode);

template <class T>
std::expected<T, ApiError> decode_json_body_as(std::string_view text) {
  T out{};
  auto done = decode_json_body(text, [&out](json::Deserializer& de) { return json::Codec<T>::read(de, out); });
  if (!done) return std::unexpected(std::move(done.error()));
  return out;
}

template <class T>
async::Task<std::expected<T, ApiError>> read_json_body(Request& request) {
  auto read = read_json_text(request);
  auto text = co_await std::move(read);
  if (!text) co_return std::unexpected(std::move(text.error()));
  co_return decode_json_body_as<T>(*text);
}

// For a body that may be left out: the size check only, any content type; no
// bytes at all is no body, and a body that isn't JSON of the route's type is
// refused with the reason in its message.
async::Task<std::expected<std::string, ApiError>> read_optional_json_text(Request& request);
std::expected<void, ApiError> decode_optional_json_body(std::string_view text, const DecodeBody& decode);

template <class T>
async::Task<std::expected<std::optional<T>, ApiError>> read_optional_json_body(Request& request) {
  auto read = read_optional_json_text(request);
  auto text = co_await std::move(read);
  if (!text) co_return std::unexpected(std::move(text.error()));
  if (text->empty()) co_return std::optional<T>();
  T out{};
  auto done = decode_optional_json_body(*text, [&out](json::Deserializer& de) { return json::Codec<T>::read(de, out); });
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return std::optional<T>(std::move(out));
}

}  // namespace corvalith::server
