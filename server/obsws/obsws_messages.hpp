// The obs-websocket messages of a session: the op codes, every close code and
// reason a session sends, the Hello, and the reading of Identify, Reidentify
// and of a message's envelope. Pure: the session (obsws_session.hpp) does the
// waiting and the sending.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::server {

inline constexpr std::string_view kObswsVersion = "5.5.4";
inline constexpr std::string_view kObswsSubprotocol = "obswebsocket.json";
inline constexpr std::uint64_t kObswsAllEvents = 2047;

enum class ObswsOp : std::uint64_t {
  Hello = 0,
  Identify = 1,
  Identified = 2,
  Reidentify = 3,
  Event = 5,
  Request = 6,
  RequestResponse = 7,
  RequestBatch = 8,
  RequestBatchResponse = 9,
};

// Why a session closes; each has its one code and reason.
enum class ObswsClose : std::uint8_t {
  NotText,
  NotJson,
  NoOpOrD,
  NoRpcVersion,
  BadSubscriptions,
  UnknownOp,
  IdentifyTimeout,
  IdentifyFirst,
  AlreadyIdentified,
  AuthenticationFailed,
  RpcVersion,
  SettingsChanged,
};

struct ObswsCloseFrame {
  std::uint16_t code;
  std::string_view reason;
};
[[nodiscard]] ObswsCloseFrame close_frame(ObswsClose why);

// {"op": op, "d": d} as compact text, members in name order.
[[nodiscard]] std::string obsws_message_text(ObswsOp op, json::Value d);

[[nodiscard]] json::Value hello_data(std::string_view program_version, std::string_view challenge,
                                     std::string_view salt);

struct ObswsEnvelope {
  std::uint64_t op = 0;
  json::Value d;
};
// The message's op and d; a text that isn't JSON or lacks either closes.
[[nodiscard]] std::expected<ObswsEnvelope, ObswsClose> read_envelope(std::string_view text);

// The answer of an Identify after its rpcVersion check: the "authentication"
// text, or empty when it isn't a text.
[[nodiscard]] std::expected<std::string, ObswsClose> read_identify(const json::Value& d);

// The event mask of an Identify or Reidentify: everything unless given; bits
// above the highest category are dropped.
[[nodiscard]] std::expected<std::uint64_t, ObswsClose> read_subscriptions(const json::Value& d);

// A JSON integer that is 0 or more (never a number written with a fraction).
[[nodiscard]] bool is_whole_count(const json::Value& v);

}  // namespace corvalith::server
