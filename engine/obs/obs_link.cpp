/*
 * Keeps a connection to an external OBS and reports its state. Each pass of the loop works out the
 * target anew from the saved settings, the keychain and OBS's own websocket file, probes the held
 * connection or opens another, and writes the outcome through set_obs_status, which publishes
 * changes. The loop then sleeps until the next check or until it is woken by a settings change.
 * The candidate paths for OBS's file live in the link state and must be set before the loop
 * starts.
 */
#include "engine/obs/obs_link.hpp"

#include <map>
#include <utility>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "base/overload.hpp"
#include "base/time.hpp"
#include "engine/bus/connector_status_frame.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/engine_tasks.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/files/obs_config_files.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::obs"};
constexpr std::string_view kDefaultHost = "127.0.0.1";
constexpr std::string_view kObsEntry = "obs";

}  // namespace

bool obs_settings_automatic(const ObsSettings& settings) {
  if (settings.manual) return !*settings.manual;
  return settings.host == kDefaultHost && settings.port == kObsDefaultPort;
}

void set_obs_config_candidates(const Engine& engine, std::vector<std::filesystem::path> candidates) {
  engine.obs_link().replace(std::move(candidates));
}

std::vector<std::filesystem::path> obs_config_candidates(const Engine& engine) {
  return engine.obs_link().candidates();
}

async::Task<EngineResult<ObsSettings>> read_obs_settings(const Engine& engine) {
  auto loading = load_setting_job<ObsSetting>(engine);
  co_return co_await std::move(loading);
}

async::Task<EngineResult<std::optional<std::string>>> load_obs_password(const Engine& engine) {
  // The keychain may wait on the system's service, so it is asked off the runtime.
  auto asking = run_blocking([secrets = &engine.secrets()] { return secrets->get(kObsPasswordEntry); });
  auto got = co_await std::move(asking);
  // Two layers can fail: first the job itself, then the secret store's answer inside it. No stored
  // password is not a failure but an empty optional.
  if (!got) co_return std::unexpected(std::move(got.error()));
  if (!*got) co_return std::unexpected(EngineError::unavailable(store::to_text(got->error())));
  co_return std::move(**got);
}

// Opens no connection, it decides where to connect and with which password. Settings made by hand
// are returned before OBS's file is read. Otherwise the file's values take over when it can be
// read, and the saved ones remain in use when it can't.
async::Task<EngineResult<ObsTarget>> connect_obs(const Engine& engine) {
  auto reading = read_obs_settings(engine);
  auto settings = co_await std::move(reading);
  if (!settings) co_return std::unexpected(std::move(settings.error()));
  auto loading = load_obs_password(engine);
  auto password = co_await std::move(loading);
  if (!password) co_return std::unexpected(std::move(password.error()));
  ObsTarget saved{settings->host, settings->port, std::move(*password), false, false, false};
  if (!obs_settings_automatic(*settings)) co_return saved;

  // The list is copied into the job, which runs off the runtime and so doesn't reach into the link
  // state.
  auto file_job = run_blocking([list = obs_config_candidates(engine)] { return obs::read_obs_websocket_config(list); });
  auto file = co_await std::move(file_job);
  if (!file) co_return std::unexpected(std::move(file.error()));
  saved.automatic = true;
  co_return std::visit(base::Overload{
                           [&](const obs::ObsConfigNotFound&) {
                             // The saved target is still tried, as OBS may answer though its file
                             // wasn't found; the flag matters only if the connection fails.
                             saved.not_found = true;
                             return saved;
                           },
                           [&](const obs::ObsConfigUnreadable&) { return saved; },
                           [&](const obs::ObsWebsocketConfig& c) {
                             // Port and password both come from the file, so the password from the
                             // keychain isn't used here. The last three flags are automatic,
                             // server_off and not_found.
                             return ObsTarget{std::string(kDefaultHost), c.port, c.password, true, !c.server_enabled,
                                              false};
                           },
                       },
                       *file);
}

// The order matters: a server switched off in OBS's file explains the failure better than the
// error does. "off" needs both a missing file and an unreachable address; if something answered
// and refused, the error's own text is shown.
ObsStatusWords obs_failure_status(const ObsTarget& target, const obs::ObsError& error) {
  if (target.server_off) return {"disconnected", std::string(kObsServerOff)};
  if (target.not_found && error.unreachable()) return {"off", std::string(kObsNotFound)};
  return {"disconnected", obs::obs_error_text(error)};
}

void set_obs_status(const Engine& engine, std::string state, std::optional<std::string> detail) {
  // Gives the states back only when something changed, so a repeated status neither moves
  // last_event_at nor sends a frame. The map is copied within the update, so the frame published
  // afterwards shows the states as this change left them.
  auto changed = engine.settings().update([&](SettingsState& s) -> std::optional<std::map<std::string, AccountStatus>> {
    auto& entry = s.platform_states.try_emplace(std::string(kObsEntry)).first->second;
    if (entry.state == state && entry.detail == detail) return std::nullopt;
    entry.state = std::move(state);
    entry.detail = std::move(detail);
    entry.last_event_at = std::max<std::int64_t>(0, base::now_unix_ms());
    return s.platform_states;
  });
  if (!changed) return;
  engine.bus().publish_live(connector_status_frame(*changed));
}

// Never returns. held and held_target are set and cleared together: a held connection has the
// target it was opened with beside it.
async::Task<void> run_obs_link(EngineRef engine, ObsLinkTimings timings) {
  std::optional<obs::ObsClient> held;
  std::optional<ObsTarget> held_target;
  std::optional<std::string> settings_failure;
  for (;;) {
    auto working = connect_obs(*engine);
    auto target = co_await std::move(working);
    if (!target) {
      const std::string text = to_text(target.error());
      // Warns once for a run of the same failure, not on every retry. A successful read clears the
      // text, so the same failure is logged again if it comes back.
      if (settings_failure != text) base::log_warn(kLog, "OBS settings couldn't be read error={}", text);
      set_obs_status(*engine, "disconnected", text);
      settings_failure = text;
      held.reset();
      held_target.reset();
    } else {
      settings_failure.reset();
      bool still_good = false;
      // The comparison is with the target just worked out, so a new port or password in OBS's file
      // replaces the connection even when nobody wakes the loop. An equal target must still pass a
      // probe, as the connection may have died since.
      if (held && held_target == *target) {
        auto probing = obs::obs_probe(*held);
        still_good = (co_await std::move(probing)).has_value();
      }
      if (!still_good) {
        held.reset();
        held_target.reset();
        auto opening = obs::obs_open_client(target->host, target->port, target->password, timings.open_limit);
        auto client = co_await std::move(opening);
        if (!client) {
          auto words = obs_failure_status(*target, client.error());
          set_obs_status(*engine, std::move(words.state), std::move(words.detail));
        } else {
          auto probing = obs::obs_probe(*client);
          auto probe = co_await std::move(probing);
          // Opening isn't enough: the new connection is held and reported as connected only once
          // OBS has answered a probe over it.
          if (probe) {
            set_obs_status(*engine, "connected", std::nullopt);
            held.emplace(std::move(*client));
            held_target = std::move(*target);
          } else {
            auto words = obs_failure_status(*target, probe.error());
            set_obs_status(*engine, std::move(words.state), std::move(words.detail));
          }
        }
      }
    }
    // held is empty after any failure above, so the retry pause applies then and the longer-lived
    // check applies to a working connection.
    const auto pause = held ? timings.connected_check : timings.retry;
    auto waiting = async::first_of(async::sleep_for(pause), engine->obs_link().wake.wait());
    auto ended = co_await std::move(waiting);
    // A change of the settings: the next pass opens a new connection with them.
    if (ended.index() == 1) {
      held.reset();
      held_target.reset();
    }
  }
}

void start_obs_link(EngineRef engine, std::vector<std::filesystem::path> candidates, ObsLinkTimings timings) {
  // Set before the link is spawned, because its first pass may already read the candidates.
  set_obs_config_candidates(*engine, std::move(candidates));
  const auto executor = engine->executor();
  auto link = run_obs_link(engine, timings);
  engine->tasks().keep(async::spawn_abortable(executor, "OBS link", std::move(link)));
}

}  // namespace corvalith::engine
