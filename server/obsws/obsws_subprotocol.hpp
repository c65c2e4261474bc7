// Which flavour an obs-websocket upgrade asks for. Only the JSON one is
// spoken; an upgrade that names no subprotocol at all (some client libraries
// send none) speaks it too.
#pragma once

#include <span>
#include <string_view>

namespace corvalith::server {

enum class SubprotocolAnswer : unsigned char {
  Plain,   // accepted without naming a subprotocol
  Json,    // accepted, the answer names obswebsocket.json
  Refuse,  // 400 with the refusal text
};

inline constexpr std::string_view kSubprotocolRefusal = "Only the obswebsocket.json subprotocol is spoken here.";

// `offers`: the value of every Sec-WebSocket-Protocol field, in order.
[[nodiscard]] SubprotocolAnswer check_obsws_subprotocol(std::span<const std::string_view> offers);

}  // namespace corvalith::server
