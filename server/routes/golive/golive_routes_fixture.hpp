// Tests only: the go-live routes' fixture, the real server at 127.0.0.1 over
// an engine on a real SQLite file, called with curl, through the remote
// gateway as a paired device would, and with a saved configuration of the
// test's own.
#pragma once

#include <string>
#include <vector>

#include "engine/golive_config/golive_config_ops.hpp"
#include "golive/golive_config.hpp"
#include "server/access/remote_gateway.hpp"
#include "server/routes/core/core_routes_fixture.hpp"

namespace corvalith::server {

class GoLiveRoutesTest : public CoreRoutesTest {
 protected:
  static golive::DestinationConfig platform(std::string id, golive::DestinationKind kind, bool enabled) {
    golive::DestinationConfig d;
    d.id = std::move(id);
    d.kind = kind;
    d.enabled = enabled;
    return d;
  }
  static golive::DestinationConfig custom(std::string id, bool enabled, std::string url = "rtmp://a.example/live") {
    golive::DestinationConfig d = platform(std::move(id), golive::DestinationKind::Custom, enabled);
    d.name = "Mine";
    d.url = std::move(url);
    return d;
  }
  void save(golive::GoLiveConfig config) {
    auto saved = run(engine::save_golive_config(*engine_, std::move(config)));
    ASSERT_TRUE(saved);
  }
  golive::GoLiveConfig saved() {
    auto config = run(engine::saved_golive_config(*engine_));
    EXPECT_TRUE(config);
    return config ? *config : golive::GoLiveConfig{};
  }
  std::optional<std::string> stream_key(const std::string& id) {
    auto key = engine_->secrets().get(engine::destination_key_entry(id));
    return key ? *key : std::nullopt;
  }
  // A request of a paired phone over the remote tunnel.
  RemoteReply remote(const std::string& method, const std::string& path, const std::string& body = "") {
    RemoteCall c;
    c.method = method;
    c.path = "/api/v1" + path;
    if (!body.empty()) c.headers = {{"content-type", "application/json"}};
    c.body = body;
    c.device_id = "phone";
    c.role = "owner";
    return run(server_.remote_gateway->call(std::move(c)));
  }
};

}  // namespace corvalith::server
