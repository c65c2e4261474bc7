/*
 * Turns the body of a new custom destination into the record the engine stores, or into a text
 * that names the member at fault. The members are checked in a fixed order, brand, name, address
 * with canvas, then key, and the first failure ends the check. Whether the address is of a direct
 * kind decides which address rule applies and whether the key may be empty.
 */
#include "server/routes/golive/destination_checks.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "golive/destination_edits.hpp"
#include "golive/direct/direct_target.hpp"
#include "golive/rtmp/rtmp_target.hpp"

namespace corvalith::server {

namespace {

constexpr std::size_t kMaxNameChars = 40;
constexpr std::size_t kMaxAddressBytes = 512;
constexpr std::size_t kMaxKeyBytes = 512;
constexpr std::array<std::string_view, 3> kBrands = {"x", "instagram", "facebook"};

bool has_control(std::string_view text) {
  for (char32_t c : base::Utf8Chars{text}) {
    if (base::is_control(c)) return true;
  }
  return false;
}

}  // namespace

bool has_blank_or_control(std::string_view text) {
  for (char32_t c : base::Utf8Chars{text}) {
    if (c <= 0x20 || base::is_control(c) || base::is_white_space(c)) return true;
  }
  return false;
}

bool host_part_missing_or_has_user(const std::optional<std::string>& host) {
  // An address with no readable host part and one like user@host are refused alike, so the caller
  // has one text for both.
  return !host || host->find('@') != std::string::npos;
}

std::expected<engine::NewDestination, std::string> check_new_destination(GoLiveDestinationCreate body) {
  if (body.brand && std::ranges::find(kBrands, *body.brand) == kBrands.end()) {
    return std::unexpected("brand: one of x, instagram, facebook, or none.");
  }
  const std::string_view name = base::trim(body.name);
  // The name is measured after trimming and in characters, while the address and key limits count
  // bytes.
  if (name.empty() || base::count_chars(name) > kMaxNameChars || has_control(name)) {
    return std::unexpected("name: 1 to 40 characters.");
  }

  engine::NewDestination out;
  out.name = std::string(name);
  out.canvas = body.canvas;
  out.brand = std::move(body.brand);
  const bool direct = golive::direct_kind_of(body.url).has_value();
  if (direct) {
    const std::string_view url = base::trim(body.url);
    if (url.size() > kMaxAddressBytes || has_blank_or_control(url) ||
        host_part_missing_or_has_user(golive::address_host_part(url))) {
      return std::unexpected(
          "url: a whole address like srt://host:port, srtla://host:port, rist://host:port or https://host/whip, "
          "without a user name.");
    }
    if (body.canvas == golive::DestinationCanvas::Vertical) {
      return std::unexpected("canvas: SRT, RIST and WebRTC send the main picture only.");
    }
    out.url = std::string(url);
  } else {
    // What gets stored is the address the parser gives back, not the text as typed.
    auto server = golive::parse_rtmp_server_url(body.url);
    if (!server) return std::unexpected("url: " + std::string(golive::rtmp_url_error_text(server.error())));
    out.url = std::move(server->url);
  }

  const std::string_view key = base::trim(body.key);
  // Only a direct address may come without a key. A key that is present is held to 512 bytes
  // without blanks for both kinds.
  if (!(key.empty() && direct) && (key.empty() || key.size() > kMaxKeyBytes || has_blank_or_control(key))) {
    return std::unexpected("key: the stream key the server gave you, without spaces.");
  }
  out.key = std::string(key);
  return out;
}

}  // namespace corvalith::server
