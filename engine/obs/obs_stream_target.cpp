/*
 * Asks the external OBS, over a connection opened just for this, whether it is streaming and
 * whether its stream service points at the given ingest address. The steps depend on each other
 * and run in order: saved target, connection, stream service, stream status. A failure at any of
 * them returns the result untouched, so answered turns true only once the last reply has arrived.
 */
#include "engine/obs/obs_stream_target.hpp"

#include <chrono>
#include <string_view>
#include <utility>

#include "base/json/value.hpp"
#include "engine/obs/obs_link.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/control/obs_stream_service.hpp"

namespace corvalith::engine {

namespace {

// An OBS that isn't there refuses at once; one that hangs mustn't hold the page up.
constexpr std::chrono::milliseconds kOpenLimit{1500};

// Strips every trailing slash, so "a/b//" and "a/b" compare equal; text made of slashes alone
// becomes empty. The result views the caller's characters and must not outlive them.
std::string_view without_slash(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

}  // namespace

async::Task<ObsStreamTarget> read_obs_stream_target(EngineRef engine, std::optional<std::string> ingest_address) {
  ObsStreamTarget out;
  auto working = connect_obs(*engine);
  auto target = co_await std::move(working);
  if (!target) co_return out;
  auto opening = obs::obs_open_client(target->host, target->port, target->password, kOpenLimit);
  auto client = co_await std::move(opening);
  if (!client) co_return out;
  auto asking = obs::obs_get_stream_service(*client);
  auto service = co_await std::move(asking);
  if (!service) co_return out;
  auto checking = obs::obs_stream_status(*client);
  auto active = co_await std::move(checking);
  if (!active) co_return out;
  out.answered = true;
  out.active = *active;
  const auto& settings = service->settings;
  // Without an address to compare, or a text "server" entry in the settings, to_ingest keeps its
  // initial value although answered is already true.
  if (ingest_address && settings.is_object() && settings.contains("server") && settings["server"].is_string()) {
    // The string made by get lives until the end of this statement, so the view into it is still
    // valid while the two are compared.
    out.to_ingest = without_slash(settings["server"].get<std::string>()) == without_slash(*ingest_address);
  }
  co_return out;
}

}  // namespace corvalith::engine
