/*
 * Builds a complete HTTP response around one sentence and sends it down a byte stream. The HTML
 * page is finished first, because the headers in front of it state its length.
 */
#include "engine/accounts/sign_in_reply.hpp"

#include <fmt/format.h>

namespace corvalith::engine {

namespace {

std::string_view reason_phrase(std::uint16_t status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    default: return "Not Found";
  }
}

// "&" first, so an "&" the sentence already holds is escaped like any other.
std::string escaped(std::string_view sentence) {
  // The sentence lands between tags and not in an attribute, so quotes and ">" can stay as they
  // are: "a<b & c" becomes "a&lt;b &amp; c".
  std::string out;
  out.reserve(sentence.size());
  for (const char c : sentence) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string sign_in_reply_text(std::uint16_t status, std::string_view sentence) {
  const std::string page =
      "<!doctype html><meta charset=utf-8><title>Corvalith</title><body style=\""
      "font:16px system-ui;background:#0a0b0d;color:#eef0f4;display:grid;place-items:center;height:100vh;margin:0"
      "\"><p>" +
      escaped(sentence) + "</p>";
  // `size()` counts bytes, as Content-Length must, so a letter of two UTF-8 bytes counts twice.
  // Inline styles have to be allowed because the page's look sits in the body's style attribute.
  return fmt::format(
      "HTTP/1.1 {} {}\r\n"
      "Content-Type: text/html; charset=utf-8\r\n"
      "Content-Length: {}\r\n"
      "Connection: close\r\n"
      "Cache-Control: no-store\r\n"
      "Referrer-Policy: no-referrer\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; "
      "base-uri 'none'; form-action 'none'\r\n"
      "\r\n{}",
      status, reason_phrase(status), page.size(), page);
}

async::Task<std::expected<void, std::error_code>> write_sign_in_reply(golive::ByteStream& connection,
                                                                     std::uint16_t status, std::string_view sentence) {
  // Kept in the coroutine's frame: `bytes` only points into it and is still read while the write
  // is suspended.
  const std::string text = sign_in_reply_text(status, sentence);
  const golive::ByteView bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  auto writing = golive::write_all(connection, bytes);
  auto written = co_await std::move(writing);
  if (!written) co_return std::unexpected(written.error());
  co_await connection.shutdown_send();
  co_return std::expected<void, std::error_code>{};
}

}  // namespace corvalith::engine
