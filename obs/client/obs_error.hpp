// What can go wrong when talking to OBS, in two layers: the client's own
// failure (a kind, its fixed text and, for a refused request, OBS's request
// status), and the one error every caller reacts to, `ObsError`: OBS can't be
// reached, OBS refused the sign-in, or anything else with its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvalith::obs {

// obs-websocket 5 request status codes the program tells apart.
inline constexpr std::uint16_t kStatusOutputRunning = 500;
inline constexpr std::uint16_t kStatusOutputNotRunning = 501;
inline constexpr std::uint16_t kStatusResourceNotFound = 600;
inline constexpr std::uint16_t kStatusInvalidResourceState = 604;
inline constexpr std::uint16_t kStatusResourceNotConfigurable = 606;

struct ClientFailure {
  enum class Kind : std::uint8_t {
    BadAddress,
    Connect,
    ConnectTimeout,
    Handshake,
    Serialize,
    Send,
    SendClosed,
    Deserialize,
    CustomSerialize,
    CustomNotObject,
    Api,
    UnknownFlags,
    NotConnected,
    ObsVersion,
    WebsocketVersion,
    RpcVersion,
  };
  Kind kind = Kind::NotConnected;
  std::string text;
  std::optional<std::uint16_t> status;      // Api: OBS's requestStatus code
  std::optional<std::uint16_t> close_code;  // Handshake: the server's close code

  // The failure with its fixed text.
  [[nodiscard]] static ClientFailure of(Kind kind);
  [[nodiscard]] static ClientFailure api(std::uint16_t status);
  [[nodiscard]] static ClientFailure handshake(std::optional<std::uint16_t> close_code);
  [[nodiscard]] static ClientFailure version(Kind kind, std::string_view found, std::string_view required);
  [[nodiscard]] static ClientFailure rpc_version(std::int64_t negotiated);
  // A reader's own text, for an answer whose data isn't what was asked for.
  [[nodiscard]] static ClientFailure unreadable(std::string text);
};

// The name of a request status in obs-websocket 5's RequestStatus list; the
// number itself for one the list doesn't hold.
[[nodiscard]] std::string request_status_name(std::uint16_t code);

namespace obs_error {
struct Unreachable {
  bool operator==(const Unreachable&) const = default;
};
struct SignInNeeded {
  bool operator==(const SignInNeeded&) const = default;
};
struct Other {
  std::string text;
  bool operator==(const Other&) const = default;
};
}  // namespace obs_error

struct ObsError : std::variant<obs_error::Unreachable, obs_error::SignInNeeded, obs_error::Other> {
  using variant::variant;
  friend bool operator==(const ObsError& a, const ObsError& b) {
    return static_cast<const variant&>(a) == static_cast<const variant&>(b);
  }
  [[nodiscard]] bool unreachable() const { return std::holds_alternative<obs_error::Unreachable>(*this); }
  [[nodiscard]] bool sign_in_needed() const { return std::holds_alternative<obs_error::SignInNeeded>(*this); }
};

inline constexpr std::string_view kUnreachableText =
    "OBS isn't running, or its WebSocket server is off (Tools \u2192 WebSocket Server Settings).";
inline constexpr std::string_view kSignInNeededText =
    "OBS refused the password. Copy it from Tools \u2192 WebSocket Server Settings \u2192 Show Connect Info.";
inline constexpr std::string_view kOtherPrefix = "OBS answered with an error: ";

// The sentence a user reads for the error.
[[nodiscard]] std::string obs_error_text(const ObsError& error);

[[nodiscard]] ObsError classify_obs_error(ClientFailure failure);
// Status 600 names what OBS doesn't have: OBS has no <kind> called "<name>".
[[nodiscard]] ObsError obs_request_error(ClientFailure failure, std::string_view kind, std::string_view name);
[[nodiscard]] ObsError obs_scene_or_source_error(ClientFailure failure, std::string_view name);

}  // namespace corvalith::obs
