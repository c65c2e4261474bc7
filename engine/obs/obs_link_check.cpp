/*
 * Tries a connection to OBS and reads OBS's settings file, reporting trouble with OBS as an
 * ordinary result and keeping the error return for the engine's own failures, such as saved
 * settings that can't be read. The status check works out the target, opens and probes a
 * connection, then writes the outcome to the shared "obs" entry and reads the state back from
 * there. The detection goes the other way: it reads the file first, compares it with the saved
 * settings and the keychain, and writes nothing.
 */
#include "engine/obs/obs_link_check.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/files/obs_config_files.hpp"

namespace corvalith::engine {

// The JSON key "auto" is a C++ keyword, so the member behind it is called automatic.
CORVALITH_JSON_RECORD_FORM(ObsLinkView, "ObsLinkView", json::field("state", &ObsLinkView::state),
                           json::field("detail", &ObsLinkView::detail), json::field("host", &ObsLinkView::host),
                           json::field("port", &ObsLinkView::port),
                           json::field("has_password", &ObsLinkView::has_password),
                           json::field("auto", &ObsLinkView::automatic),
                           json::field("obs_version", &ObsLinkView::obs_version),
                           json::field("websocket_version", &ObsLinkView::websocket_version),
                           json::field("scene", &ObsLinkView::scene))
CORVALITH_JSON_RECORD_FORM(ObsDetection, "ObsDetection", json::field("found", &ObsDetection::found),
                           json::field("port", &ObsDetection::port),
                           json::field("has_password", &ObsDetection::has_password),
                           json::field("server_enabled", &ObsDetection::server_enabled),
                           json::field("in_use", &ObsDetection::in_use), json::field("reason", &ObsDetection::reason))

async::Task<EngineResult<ObsLinkView>> obs_link_status(EngineRef engine, std::chrono::milliseconds open_limit) {
  auto working = connect_obs(*engine);
  auto target = co_await std::move(working);
  // Leaving here, before set_obs_status, keeps the "obs" entry as it was: unreadable settings say
  // nothing about whether OBS can be reached.
  if (!target) co_return std::unexpected(std::move(target.error()));
  ObsLinkView view;
  view.host = target->host;
  view.port = target->port;
  view.has_password = target->password.has_value();
  view.automatic = target->automatic;
  // Holds the error of whichever step failed, opening or probing, so both end in the same status
  // words below.
  std::optional<obs::ObsError> failure;
  {
    auto opening = obs::obs_open_client(target->host, target->port, target->password, open_limit);
    auto client = co_await std::move(opening);
    if (!client) {
      failure = std::move(client.error());
    } else {
      auto probing = obs::obs_probe(*client);
      auto probe = co_await std::move(probing);
      if (!probe) {
        failure = std::move(probe.error());
      } else {
        view.obs_version = std::move(probe->obs_version);
        view.websocket_version = std::move(probe->websocket_version);
        view.scene = std::move(probe->scene);
      }
    }
  }  // the check's own connection closes here
  if (failure) {
    auto words = obs_failure_status(*target, *failure);
    // Copied before the next line moves the words away.
    view.detail = words.detail;
    set_obs_status(*engine, std::move(words.state), std::move(words.detail));
  } else {
    set_obs_status(*engine, "connected", std::nullopt);
  }
  view.state = engine->settings().read([](const SettingsState& s) {
    auto it = s.platform_states.find("obs");
    return it == s.platform_states.end() ? std::string("off") : it->second.state;
  });
  co_return view;
}

async::Task<EngineResult<ObsDetection>> detect_obs_settings(EngineRef engine,
                                                           std::vector<std::filesystem::path> candidates) {
  auto file_job = run_blocking([list = std::move(candidates)] { return obs::read_obs_websocket_config(list); });
  auto file = co_await std::move(file_job);
  if (!file) co_return std::unexpected(std::move(file.error()));
  if (std::holds_alternative<obs::ObsConfigNotFound>(*file)) {
    co_return ObsDetection{.reason = std::string(kObsSettingsMissing)};
  }
  // An unreadable file counts as not found, with the file's own complaint as the reason.
  if (const auto* bad = std::get_if<obs::ObsConfigUnreadable>(&*file)) co_return ObsDetection{.reason = bad->message};
  const auto& config = std::get<obs::ObsWebsocketConfig>(*file);
  ObsDetection out{.found = true,
                   .port = config.port,
                   .has_password = config.password.has_value(),
                   .server_enabled = config.server_enabled};
  // A switched-off server adds a reason but leaves found true, and in_use is still worked out
  // below.
  if (!config.server_enabled) out.reason = std::string(kObsServerOff);
  auto reading = read_obs_settings(*engine);
  auto settings = co_await std::move(reading);
  if (!settings) co_return std::unexpected(std::move(settings.error()));
  if (obs_settings_automatic(*settings)) {
    out.in_use = true;
    co_return out;
  }
  auto loading = load_obs_password(*engine);
  auto password = co_await std::move(loading);
  if (!password) co_return std::unexpected(std::move(password.error()));
  // The host is compared as spelled, so "LOCALHOST" or this computer's network address doesn't
  // count as local.
  const bool local = settings->host == "127.0.0.1" || settings->host == "localhost" || settings->host == "::1";
  // Two absent passwords match, while a saved empty password differs from none.
  out.in_use = local && settings->port == config.port && *password == config.password;
  co_return out;
}

}  // namespace corvalith::engine
