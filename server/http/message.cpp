/*
 * Implements header lookup and editing, peer address tests and text, request target splitting, and
 * the response factories. Lookups return pointers or views into the object they search rather than
 * copies, so a result lasts only while that object lives unchanged. A missing entry is a null
 * pointer or an empty optional, not an error.
 */
#include "server/http/message.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "base/text/ascii.hpp"

namespace corvalith::server {

bool is_visible_header_text(std::string_view text) {
  // Read as unsigned, so bytes from 0x80 up exceed 0x7e and fail instead of turning negative.
  // Empty text passes.
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c > 0x7e) return false;
  }
  return true;
}

// With repeated fields the first to arrive wins.
const std::string* Headers::find(std::string_view name) const {
  for (const auto& h : items_) {
    if (base::eq_ignore_ascii_case(h.name, name)) return &h.value;
  }
  return nullptr;
}

// The new field goes to the end, not to the old one's place. `name` must not view a field stored
// here, since remove may destroy it before it is copied.
void Headers::set(std::string_view name, std::string value) {
  remove(name);
  items_.push_back(Header{std::string(name), std::move(value)});
}

void Headers::add(std::string name, std::string value) { items_.push_back(Header{std::move(name), std::move(value)}); }

void Headers::remove(std::string_view name) {
  std::erase_if(items_, [&](const Header& h) { return base::eq_ignore_ascii_case(h.name, name); });
}

PeerAddress PeerAddress::v4_address(std::array<std::uint8_t, 4> b, std::uint16_t port) {
  PeerAddress a;
  std::copy(b.begin(), b.end(), a.bytes.begin());
  a.port = port;
  return a;
}

bool PeerAddress::is_loopback() const {
  if (!v6) return bytes[0] == 127;
  // Ten zero bytes and then ff ff mark an IPv4 address mapped into IPv6; its first octet is byte
  // 12.
  bool zero_head = std::all_of(bytes.begin(), bytes.begin() + 10, [](std::uint8_t b) { return b == 0; });
  if (zero_head && bytes[10] == 0xff && bytes[11] == 0xff) return bytes[12] == 127;
  return std::all_of(bytes.begin(), bytes.begin() + 15, [](std::uint8_t b) { return b == 0; }) && bytes[15] == 1;
}

std::string PeerAddress::ip_text() const {
  if (!v6) return fmt::format("{}.{}.{}.{}", bytes[0], bytes[1], bytes[2], bytes[3]);
  // Plain hexadecimal groups: a stable key, not the shortest form.
  std::string out;
  // Each group joins two bytes, high one first, without padding: 0x0d and 0xb8 give "db8", and ::1
  // becomes "0:0:0:0:0:0:0:1".
  for (std::size_t g = 0; g < 8; ++g) {
    if (g) out += ':';
    out += fmt::format("{:x}", (bytes[2 * g] << 8) | bytes[2 * g + 1]);
  }
  return out;
}

std::string_view Request::path() const {
  std::string_view t = target;
  auto q = t.find('?');
  return q == std::string_view::npos ? t : t.substr(0, q);
}

// "/a?" yields empty text while "/a" yields none; only the first "?" splits, so later ones stay in
// the query.
std::optional<std::string_view> Request::query() const {
  std::string_view t = target;
  auto q = t.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  return t.substr(q + 1);
}

const std::string* Request::param(std::string_view name) const {
  for (const auto& [k, v] : params) {
    if (k == name) return &v;
  }
  return nullptr;
}

Response Response::empty(unsigned status) {
  Response r;
  r.status = status;
  return r;
}

Response Response::text(unsigned status, std::string content_type, std::string body) {
  Response r;
  r.status = status;
  r.headers.set("content-type", std::move(content_type));
  r.body = std::move(body);
  return r;
}

Response Response::redirect(unsigned status, std::string location) {
  Response r;
  r.status = status;
  r.headers.set("location", std::move(location));
  return r;
}

}  // namespace corvalith::server
