#include "engine/accounts/disconnect_account.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/try.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/accounts/platform_changes.hpp"
#include "engine/bus/connector_status_frame.hpp"
#include "engine/bus/frames.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/links/creator_links.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/secrets/secret_store.hpp"
#include "store/tables/access/accounts.hpp"

namespace corvalith::engine {

namespace {

std::string_view sign_in_entry(core::Platform p) {
  switch (p) {
    case core::Platform::Twitch: return "twitch-tokens";
    case core::Platform::Youtube: return "youtube-tokens";
    case core::Platform::Kick: return "kick-tokens";
    default: return "facebook-page";
  }
}

// The connector state goes to "off" and the page is sent every entry.
void set_platform_off(SettingsService& settings, LiveBus& bus, core::Platform p) {
  const std::string name(core::platform_name(p));
  auto all = settings.update([&](SettingsState& s) {
    auto& entry = s.platform_states.try_emplace(name, platform_state_default()).first->second;
    entry = platform_state_default();
    return s.platform_states;
  });
  bus.publish_live(connector_status_frame(all));
}

}  // namespace

async::Task<EngineResult<void>> disconnect_account(EngineRef engine, core::Platform platform) {
  auto locking = lock_engine_state(*engine);
  auto state_guard = co_await std::move(locking);

  // A missing entry is already gone, which the secret store counts as done.
  // The keychain may wait on the system's service, so it is asked off the runtime.
  auto forget = run_blocking([e = engine, name = sign_in_entry(platform)] { return e->secrets().remove(name); });
  CORVALITH_CO_TRY(auto removed, co_await std::move(forget));
  if (!removed) co_return std::unexpected(EngineError::unavailable(store::to_text(removed.error())));
  // The connector leaves the map and its event task stops; operations in flight keep their handle.
  if (engine->connectors().remove(platform)) engine->platform_changes().bump(platform);

  {
    // Held across the store work, released before the links are rebuilt.
    auto totals_locking = engine->channel_totals().lock_for_store_work();
    auto totals_guard = co_await std::move(totals_locking);
    auto job = run_blocking(*engine, [platform](store::Database& db) { return store::delete_account(db, platform); });
    CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(job));

    auto totals = engine->channel_totals().totals();
    auto platforms = engine->channel_totals().platforms();
    std::erase_if(totals, [&](const auto& entry) { return entry.first.first == platform; });
    platforms.erase(platform);
    engine->channel_totals().replace(std::move(totals), std::move(platforms));
    set_platform_off(engine->settings(), engine->bus(), platform);
  }
  auto push = push_creator_links(*engine);
  co_await std::move(push);
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
