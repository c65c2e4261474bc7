/*
 * Changes the saved OBS target in two directions, to a manual address or back to automatic mode,
 * and then wakes the link task to use it. A change goes through check_obs_link_change before
 * save_obs_link, which compares and stores the host just as it gets it. The settings and the
 * keychain are written one after the other, each direction in its own order, so a refusal by the
 * second leaves the first write in place.
 */
#include "engine/obs/obs_link_settings.hpp"

#include <utility>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/obs/obs_link.hpp"
#include "engine/obs/obs_link_check.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

namespace {

constexpr std::string_view kAutomaticHost = "127.0.0.1";

// The keychain may wait on the system's service, so it is asked off the runtime.
async::Task<EngineResult<void>> set_obs_password(const Engine& engine, std::optional<std::string> value) {
  // An empty value removes the entry, while an empty string is stored as a password.
  auto asking = run_blocking([secrets = &engine.secrets(), value = std::move(value)] {
    return value ? secrets->set(kObsPasswordEntry, *value) : secrets->remove(kObsPasswordEntry);
  });
  auto done = co_await std::move(asking);
  // Two layers can fail: the blocking job itself, then the keychain's answer inside it.
  if (!done) co_return std::unexpected(std::move(done.error()));
  if (!*done) co_return std::unexpected(EngineError::unavailable(store::to_text(done->error())));
  co_return EngineResult<void>{};
}

}  // namespace

EngineResult<ObsLinkChange> check_obs_link_change(ObsLinkChange change) {
  if (change.password == ObsPasswordChange::Replace && base::count_chars(change.new_password) > kObsPasswordMaxChars) {
    return std::unexpected(EngineError::invalid(std::string(kObsPasswordTooLong)));
  }
  change.host = std::string(base::trim(change.host));
  if (change.host.empty() || change.host.size() > kObsHostMaxBytes ||
      change.host.find_first_of(" /@") != std::string::npos) {
    return std::unexpected(EngineError::invalid(std::string(kObsBadHost)));
  }
  if (change.port == 0) return std::unexpected(EngineError::invalid(std::string(kObsBadPort)));
  return change;
}

async::Task<EngineResult<void>> save_obs_link(EngineRef engine, ObsLinkChange change) {
  {
    // Held from working out the target to the last write, so the target compared below can't be
    // changed meanwhile by another holder of the lock.
    auto locking = lock_engine_state(*engine);
    auto guard = co_await std::move(locking);
    // This works out the target without opening a connection to OBS.
    auto targeting = connect_obs(*engine);
    auto target = co_await std::move(targeting);
    if (!target) co_return std::unexpected(std::move(target.error()));
    const bool unchanged_automatic = change.password == ObsPasswordChange::Keep && target->automatic &&
                                     change.host == target->host && change.port == target->port;
    if (!unchanged_automatic) {
      std::optional<std::optional<std::string>> keychain;  // outer empty: leave the keychain alone
      // Keep on a target that is already manual leaves the outer optional empty, so such a save
      // works even without a keychain.
      switch (change.password) {
        case ObsPasswordChange::Keep:
          // A password found in OBS's own file goes on working once the target is manual.
          if (target->automatic && target->password) keychain.emplace(*target->password);
          break;
        case ObsPasswordChange::Remove: keychain.emplace(std::nullopt); break;
        case ObsPasswordChange::Replace: keychain.emplace(change.new_password); break;
      }
      if (keychain) {
        // The keychain goes first: if it refuses, the old address stays saved and isn't replaced
        // by one whose password is missing.
        auto setting = set_obs_password(*engine, std::move(*keychain));
        auto set = co_await std::move(setting);
        if (!set) co_return std::unexpected(std::move(set.error()));
      }
      auto saving = save_setting_job<ObsSetting>(*engine, ObsSettings{change.host, change.port, true});
      auto saved = co_await std::move(saving);
      if (!saved) co_return std::unexpected(std::move(saved.error()));
    }
  }  // the state lock is released before the link is woken
  // Raised even when nothing was stored, so saving again also makes the link try at once.
  engine->obs_link().wake.raise();
  co_return EngineResult<void>{};
}

async::Task<EngineResult<void>> follow_obs_own_settings(EngineRef engine) {
  const auto kept = obs_config_candidates(*engine);
  auto detecting = detect_obs_settings(engine, kept);
  auto detection = co_await std::move(detecting);
  if (!detection) co_return std::unexpected(std::move(detection.error()));
  // A file whose server is switched off still counts as found, so going back to automatic mode is
  // allowed then.
  if (!detection->found) {
    co_return std::unexpected(EngineError::unavailable(detection->reason.value_or(std::string(kObsSettingsNotFound))));
  }
  {
    auto locking = lock_engine_state(*engine);
    auto guard = co_await std::move(locking);
    // The settings go first here: were the password removed first and this save to fail, the
    // manual target would be left without its password.
    auto saving =
        save_setting_job<ObsSetting>(*engine, ObsSettings{std::string(kAutomaticHost), kObsDefaultPort, false});
    auto saved = co_await std::move(saving);
    if (!saved) co_return std::unexpected(std::move(saved.error()));
    auto removing = set_obs_password(*engine, std::nullopt);
    auto removed = co_await std::move(removing);
    if (!removed) co_return std::unexpected(std::move(removed.error()));
  }
  // The places looked in stay the ones the decision was made on.
  if (obs_config_candidates(*engine) != kept) set_obs_config_candidates(*engine, kept);
  engine->obs_link().wake.raise();
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
