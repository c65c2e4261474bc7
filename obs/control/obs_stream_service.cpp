#include "obs/control/obs_stream_service.hpp"

#include "base/json/value.hpp"
#include "obs/control/answer_fields.hpp"

namespace corvalith::obs {

async::Task<ObsResult<StreamService>> obs_get_stream_service(const ObsClient& client) {
  auto answer = co_await client.request("GetStreamServiceSettings");
  if (!answer) co_return std::unexpected(classify_obs_error(std::move(answer.error())));
  auto kind = text_field(*answer, "streamServiceType");
  if (!kind) co_return std::unexpected(classify_obs_error(std::move(kind.error())));
  auto settings = member(*answer, "streamServiceSettings");
  if (!settings) co_return std::unexpected(classify_obs_error(std::move(settings.error())));
  co_return StreamService{std::move(*kind), **settings};
}

async::Task<ObsResult<void>> obs_set_stream_service(const ObsClient& client, const StreamService& service) {
  json::Value data = json::Value::object();
  data["streamServiceType"] = service.kind;
  data["streamServiceSettings"] = service.settings;
  auto answer = co_await client.request("SetStreamServiceSettings", std::move(data));
  if (answer) co_return ObsResult<void>{};
  if (answer.error().status == kStatusOutputRunning) {
    co_return std::unexpected(ObsError(obs_error::Other{std::string(kStreamingNow)}));
  }
  co_return std::unexpected(classify_obs_error(std::move(answer.error())));
}

}  // namespace corvalith::obs
