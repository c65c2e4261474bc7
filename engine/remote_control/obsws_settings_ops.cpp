/*
 * Reads and changes the server's settings, which live in two places and are saved separately. Both
 * changing operations hold the save lock for kObsws until they return, so they can't interleave
 * with each other. When switching on needs a password, its salt and secret are stored before the
 * document, and a failure there ends the update with the document unchanged. The password itself
 * goes only to the caller.
 */
#include "engine/remote_control/obsws_settings_ops.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/jobs/settings/setting_save_locks.hpp"
#include "engine/obsws/obsws_password.hpp"
#include "engine/settings/settings_keys.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::engine {

CORVALITH_JSON_RECORD_FORM(ObswsPatch, "ObswsPatch", json::field("enabled", &ObswsPatch::enabled),
                           json::field("port", &ObswsPatch::port), json::field("lan", &ObswsPatch::lan));

namespace {

async::Task<ObswsCredentials> load_credentials(const Engine& engine) {
  // The job keeps a bare pointer to the store, so the engine has to outlive it.
  store::SecretStore* secrets = &engine.secrets();
  auto job = [secrets] { return load_obsws_credentials(*secrets); };
  auto running = run_blocking(std::move(job));
  auto loaded = co_await std::move(running);
  // Looks through three layers: the job ran, the store could be read, the entry exists. A miss at
  // any of them gives empty credentials, which update_obsws_settings takes as no password made
  // yet.
  if (!loaded || !*loaded || !**loaded) co_return ObswsCredentials{};
  co_return std::move(***loaded);
}

async::Task<EngineResult<void>> save_credentials(const Engine& engine, ObswsCredentials creds) {
  store::SecretStore* secrets = &engine.secrets();
  auto job = [secrets, creds = std::move(creds)]() -> EngineResult<void> {
    auto saved = save_obsws_credentials(*secrets, creds);
    // Turned into an EngineError inside the job, so the job's answer can be passed on as it is.
    if (!saved) return std::unexpected(EngineError::unavailable(store::to_text(saved.error())));
    return {};
  };
  auto running = run_blocking(std::move(job));
  co_return co_await std::move(running);
}

}  // namespace

async::Task<ObswsServerSettings> load_obsws_server_settings(const Engine& engine) {
  ObswsServerSettings out;
  auto loading = load_setting_job<ObswsSetting>(engine);
  auto doc = co_await std::move(loading);
  if (doc) out.doc = std::move(*doc);
  auto reading = load_credentials(engine);
  out.credentials = co_await std::move(reading);
  co_return out;
}

async::Task<EngineResult<std::optional<std::string>>> update_obsws_settings(const Engine& engine, ObswsPatch patch) {
  // Checked before locking, so a refused patch loads and saves nothing. 1023 is refused and 1024
  // passes; the top needs no check, as the type ends at 65535.
  if (patch.port && *patch.port < kObswsLowestPort) {
    co_return std::unexpected(EngineError::invalid("port: use 1024 or higher."));
  }
  // Taken before loading, because this reads, changes and writes the whole document. Without it, a
  // patch of the port and one of `lan` at the same time could each save the other's old value.
  auto locking = engine.setting_saves().lock(settings_key::kObsws);
  auto guard = co_await std::move(locking);
  auto loading = load_obsws_server_settings(engine);
  auto current = co_await std::move(loading);
  if (patch.port) current.doc.port = *patch.port;
  if (patch.lan) current.doc.lan = *patch.lan;
  std::optional<std::string> password;
  if (patch.enabled) {
    current.doc.enabled = *patch.enabled;
    // Switching on again with a secret present keeps the old password, and the caller gets
    // nullopt.
    if (*patch.enabled && current.credentials.secret.empty()) {
      auto made = new_obsws_password();
      if (!made) co_return std::unexpected(std::move(made.error()));
      auto saving = save_credentials(engine, ObswsCredentials{made->salt, made->secret});
      auto saved = co_await std::move(saving);
      if (!saved) co_return std::unexpected(std::move(saved.error()));
      password = std::move(made->password);
    }
  }
  auto saving = detail::save_setting_held<ObswsSetting>(engine, current.doc);
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  co_return password;
}

async::Task<EngineResult<std::string>> rotate_obsws_password(const Engine& engine) {
  // Made before the lock is asked for, so a failure here holds up no other save.
  auto made = new_obsws_password();
  if (!made) co_return std::unexpected(std::move(made.error()));
  auto locking = engine.setting_saves().lock(settings_key::kObsws);
  auto guard = co_await std::move(locking);
  // Replaces salt and secret together without reading the old ones. The document isn't touched, so
  // this works whether the server is on or off.
  auto saving = save_credentials(engine, ObswsCredentials{made->salt, made->secret});
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  co_return std::move(made->password);
}

}  // namespace corvalith::engine
