// One obs-websocket 5 connection to OBS (JSON over a plain ws:// socket):
// the Hello/Identify sign-in with the salted SHA-256 challenge, then requests
// paired with their answers by id. Several tasks may send at once; answers
// come back to whoever asked. Events OBS sends are read past.
//
//   auto client = co_await obs_open_client("127.0.0.1", 4455, password);
//   auto data = co_await client->request("GetSceneList");   // responseData, or the failure
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value_fwd.hpp"
#include "obs/client/obs_error.hpp"

namespace corvalith::obs {

using ObsAnswer = std::expected<json::Value, ClientFailure>;

// The oldest OBS and obs-websocket the client signs in to. obs-websocket 5
// ships with OBS from 28 on; its Hello names OBS's own version only from 5.3.
inline constexpr std::string_view kObsStudioRequirement = ">=28.0";
inline constexpr std::string_view kObsWebsocketRequirement = "^5.0";

namespace detail {
struct ClientState;
}

class ObsClient {
 public:
  explicit ObsClient(std::shared_ptr<detail::ClientState> state);
  ObsClient(ObsClient&&) noexcept;
  ObsClient& operator=(ObsClient&&) noexcept;
  ObsClient(const ObsClient&) = delete;
  ObsClient& operator=(const ObsClient&) = delete;
  ~ObsClient();  // closes the connection

  // `data` is the request's requestData (an object), left out when none.
  // Answers responseData (an empty object when OBS sent none), or the failure:
  // a failing request status is Kind::Api with OBS's code.
  [[nodiscard]] async::Task<ObsAnswer> request(std::string_view type) const;
  [[nodiscard]] async::Task<ObsAnswer> request(std::string_view type, json::Value data) const;
  // CallVendorRequest; answers the vendor's own responseData.
  [[nodiscard]] async::Task<ObsAnswer> vendor_request(std::string_view vendor, std::string_view type,
                                                      json::Value data) const;

  // False once the connection has ended (OBS went away or it was closed).
  [[nodiscard]] bool connected() const;

 private:
  std::shared_ptr<detail::ClientState> state_;
};

// The obs-websocket 5 sign-in answer: base64(sha256(base64(sha256(password + salt)) + challenge)).
[[nodiscard]] std::string obs_auth_response(std::string_view password, std::string_view salt,
                                            std::string_view challenge);

// One attempt, cut short after `limit` (4 seconds unless a test says).
[[nodiscard]] async::Task<std::expected<ObsClient, ObsError>> obs_open_client(
    std::string host, std::uint16_t port, std::optional<std::string> password,
    std::chrono::milliseconds limit = std::chrono::milliseconds(4000));

// The raw connect, for tests that look at the client's failure itself.
[[nodiscard]] async::Task<std::expected<ObsClient, ClientFailure>> obs_connect(
    std::string host, std::uint16_t port, std::optional<std::string> password, std::chrono::milliseconds limit);

struct ObsProbe {
  std::string obs_version;
  std::string websocket_version;
  std::string scene;
  bool operator==(const ObsProbe&) const = default;
};

// GetVersion, then GetCurrentProgramScene.
[[nodiscard]] async::Task<std::expected<ObsProbe, ObsError>> obs_probe(const ObsClient& client);

}  // namespace corvalith::obs
