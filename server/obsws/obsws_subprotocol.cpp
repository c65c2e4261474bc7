/*
 * Picks the answer to a WebSocket upgrade by splitting each offered field value at its commas,
 * trimming the pieces and stopping at the first one that equals the spoken subprotocol exactly.
 */
#include "server/obsws/obsws_subprotocol.hpp"

#include "server/obsws/obsws_messages.hpp"

namespace corvalith::server {

namespace {

bool visible_ascii(std::string_view value) {
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u != '\t' && (u < 0x20 || u > 0x7E)) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view piece) {
  while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
  while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
  return piece;
}

}  // namespace

SubprotocolAnswer check_obsws_subprotocol(std::span<const std::string_view> offers) {
  bool any_token = false;
  for (std::string_view value : offers) {
    // One control or non-ASCII byte discards the whole value, commas and all; if no other value is
    // left, the answer is Plain.
    if (!visible_ascii(value)) continue;
    for (std::size_t start = 0;;) {
      const std::size_t comma = value.find(',', start);
      const std::string_view token = trimmed(value.substr(start, comma == std::string_view::npos ? value.npos : comma - start));
      // Empty pieces count too: a field holding "" or "," ends in Refuse, while no field at all
      // ends in Plain.
      any_token = true;
      if (token == kObswsSubprotocol) return SubprotocolAnswer::Json;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  return any_token ? SubprotocolAnswer::Refuse : SubprotocolAnswer::Plain;
}

}  // namespace corvalith::server
