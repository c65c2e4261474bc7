/*
 * Queries and redirects a plug-in's stream output through ObsClient::vendor_request. Both setters
 * go through update, which turns a failed request or a refusal by the plug-in into an ObsError,
 * while the status query folds such failures into nullopt.
 */
#include "obs/aitum/aitum_vertical.hpp"

#include "base/json/value.hpp"

namespace corvalith::obs {

namespace {

bool flag(const json::Value& data, const char* name) {
  if (!data.is_object()) return false;
  auto it = data.find(name);
  return it != data.end() && it->is_boolean() && it->get<bool>();
}

async::Task<ObsResult<void>> update(const ObsClient& client, const char* type, const char* member,
                                    std::string value) {
  json::Value data = json::Value::object();
  data[member] = std::move(value);
  data["index"] = 0;
  auto answer = co_await client.vendor_request(kAitumVendor, type, std::move(data));
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  // The request can succeed while the plug-in itself refuses the change, so a "success" that is
  // absent, false or not a boolean counts as a refusal.
  if (!flag(*answer, "success")) co_return std::unexpected(ObsError(obs_error::Other{std::string(kAitumRefused)}));
  co_return ObsResult<void>{};
}

}  // namespace

async::Task<std::optional<bool>> aitum_vertical_status(const ObsClient& client) {
  auto answer = co_await client.vendor_request(kAitumVendor, "status", json::Value::object());
  if (!answer || !answer->is_object()) co_return std::nullopt;
  // A member of the wrong type makes the answer unreadable.
  for (const char* name : {"success", "streaming"}) {
    // Absent and mistyped differ: {"success": true} alone gives false, but adding "streaming":
    // "yes" gives nullopt.
    auto it = answer->find(name);
    if (it != answer->end() && !it->is_boolean()) co_return std::nullopt;
  }
  if (!flag(*answer, "success")) co_return std::nullopt;
  co_return flag(*answer, "streaming");
}

async::Task<ObsResult<void>> aitum_vertical_set_stream(const ObsClient& client, std::string server, std::string key) {
  auto first = co_await update(client, "update_stream_server", "stream_server", std::move(server));
  if (!first) co_return first;
  co_return co_await update(client, "update_stream_key", "stream_key", std::move(key));
}

}  // namespace corvalith::obs
