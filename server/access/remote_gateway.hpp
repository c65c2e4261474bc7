// The remote request gateway: the remote tunnel hands it a paired device's
// API request with the device's id and role; the gateway holds the role to
// what it may do, keeps LAN access, crash reports and custom alert code on
// the PC, passes only harmless headers, and runs the request through the
// application router like a local one. Every call ends in a buffered reply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "server/http/api_error.hpp"
#include "server/http/router.hpp"

namespace corvalith::server {

inline constexpr std::size_t kRemoteReplyLimit = 8'388'608;
inline constexpr std::uint64_t kMediaRangeSpan = 4'194'304;

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct RemoteCall {
  std::string method;
  std::string path;  // the request target, "/api/v1/status?x=1"
  HeaderPairs headers;
  std::string body;
  std::string device_id;
  std::string role;  // "owner" or "mod"
};

struct RemoteReply {
  std::uint16_t status = 200;
  HeaderPairs headers;
  std::string body;
};

class RemoteGateway {
 public:
  virtual ~RemoteGateway() = default;
  virtual std::string debug_text() const = 0;
  virtual async::Task<RemoteReply> call(RemoteCall call) = 0;
  [[nodiscard]] virtual bool frame_allowed(std::string_view role, std::string_view frame) const = 0;
};

// `app` is the whole application router with its middlewares.
[[nodiscard]] std::shared_ptr<RemoteGateway> new_remote_gateway(std::shared_ptr<const Handler> app,
                                                                engine::EngineRef engine, std::uint16_t port);

[[nodiscard]] RemoteReply remote_error_reply(const ApiError& e);

// A relayed media range asks for at most 4 MiB; other values go on unchanged.
[[nodiscard]] std::string clamp_media_range(std::string_view value);

}  // namespace corvalith::server
