#include "engine/golive_config/golive_config_ops.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

#include <fmt/core.h>

#include "engine/engine.hpp"
#include "base/try.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive/quality_switches.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/state_lock.hpp"
#include "golive/crypto/crypto.hpp"
#include "golive/cutter/cut_command.hpp"
#include "store/secrets/secret_store.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::engine {

namespace {

using golive::DestinationConfig;
using golive::DestinationKind;
using golive::GoLiveConfig;

// The stream is live: the main picture streams.
bool main_stream_live(const Engine& engine) { return engine.live_flag().get(); }

bool vertical_stream_live(const Engine& engine) {
  return canvas_hub_live(engine.golive(), golive::DestinationCanvas::Vertical);
}

std::expected<std::string, EngineError> new_destination_id() {
  std::array<std::uint8_t, 6> bytes{};
  if (!golive::random_bytes(bytes)) return std::unexpected(EngineError::internal("no random bytes for a destination id"));
  std::string id = "c_";
  for (std::uint8_t b : bytes) id += fmt::format("{:02x}", b);
  return id;
}

EngineError removal_error(golive::RemovalRefusal refusal) {
  switch (refusal) {
    case golive::RemovalRefusal::NotFound: return EngineError::not_found("destination");
    case golive::RemovalRefusal::Platform:
      return EngineError::invalid("Twitch, YouTube and Kick can be switched off, not removed.");
    case golive::RemovalRefusal::LastSending: break;
  }
  return {EngineError::Record{{ErrorKind::Conflict, "golive_last_destination",
                               "That's the last destination sending: removing it stops the sending.",
                               "Switch it off first (it asks), then remove it."}}};
}

// The saved configuration read under the state lock, with the go-live lock
// taken before it when `golive` says so. The locks are held for as long as the
// caller keeps them; the state lock goes first.
struct LockedConfig {
  std::unique_ptr<studio::LockChain> golive;
  async::MutexGuard state;
  EngineResult<GoLiveConfig> config;
};

async::Task<LockedConfig> locked_config(Engine& engine, bool golive) {
  auto locks = std::make_unique<studio::LockChain>(engine.studio_locks());
  if (golive) {
    auto taking = locks->take(studio::StudioLock::Golive);
    co_await std::move(taking);
  }
  auto locking = lock_engine_state(engine);
  auto state = co_await std::move(locking);
  auto cloning = saved_golive_config(engine);
  auto config = co_await std::move(cloning);
  co_return LockedConfig{std::move(locks), std::move(state), std::move(config)};
}

// Sets one member of the saved configuration under the state lock, with the
// go-live lock before it when `golive` says so. `change` may refuse by
// returning an error; nothing is saved then.
template <class Change>
async::Task<EngineResult<GoLiveConfig>> change_config(Engine& engine, bool golive, Change change) {
  auto reading = locked_config(engine, golive);
  auto locked = co_await std::move(reading);
  auto& config = locked.config;
  if (!config) co_return std::move(config);
  if constexpr (std::is_void_v<std::invoke_result_t<Change&, GoLiveConfig&>>) {
    change(*config);
  } else {
    if (auto changed = change(*config); !changed) co_return std::unexpected(std::move(changed.error()));
  }
  auto saving = save_golive_config(engine, *config);
  if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  co_return std::move(config);
}

}  // namespace

std::string destination_key_entry(std::string_view id) { return "golive_dest_" + std::string(id); }

async::Task<EngineResult<GoLiveConfig>> saved_golive_config(Engine& engine) {
  auto loading = load_setting_for_run<GoLiveSetting>(engine);
  co_return co_await std::move(loading);
}

// The stored document first, then the copy the go-live loop, the reconcile and
// the view read: a change is seen by the running program as soon as it is kept.
async::Task<EngineResult<void>> save_golive_config(Engine& engine, GoLiveConfig config) {
  engine.golive().destination_checks.update([](auto& checks) { checks.clear(); });
  auto saving = save_setting_job<GoLiveSetting>(engine, config);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  set_golive_config(engine.golive(), std::move(config));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<DestinationConfig>> add_custom_destination(Engine& engine, NewDestination added) {
  auto reading = locked_config(engine, true);
  auto locked = co_await std::move(reading);
  auto& config = locked.config;
  if (!config) co_return std::unexpected(std::move(config.error()));

  const auto custom = std::ranges::count(config->destinations, DestinationKind::Custom, &DestinationConfig::kind);
  if (static_cast<std::size_t>(custom) >= kMaxCustomDestinations) {
    co_return std::unexpected(
        EngineError::conflict(fmt::format("You can add up to {} servers of your own.", kMaxCustomDestinations)));
  }
  auto id = new_destination_id();
  if (!id) co_return std::unexpected(std::move(id.error()));
  if (auto kept = engine.secrets().set(destination_key_entry(*id), added.key); !kept) {
    co_return std::unexpected(EngineError::unavailable(store::to_text(kept.error())));
  }

  DestinationConfig made;
  made.id = std::move(*id);
  made.kind = DestinationKind::Custom;
  made.name = std::move(added.name);
  made.url = std::move(added.url);
  // Added while any picture streams, it joins a live stream: it waits to be switched on.
  made.enabled = !any_stream_live(engine);
  made.canvas = added.canvas;
  made.brand = std::move(added.brand);
  config->destinations.push_back(made);
  auto saving = save_golive_config(engine, std::move(*config));
  if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  co_return made;
}

async::Task<EngineResult<void>> remove_destination(Engine& engine, std::string id) {
  // Checked first without the go-live lock, so that a refusal needn't wait
  // for it; then again under it, where the removal is saved.
  for (const bool with_golive : {false, true}) {
    auto reading = locked_config(engine, with_golive);
    auto locked = co_await std::move(reading);
    auto& config = locked.config;
    if (!config) co_return std::unexpected(std::move(config.error()));
    auto checked = golive::check_destination_removal(*config, id, main_stream_live(engine),
                                                     vertical_stream_live(engine));
    if (!checked) co_return std::unexpected(removal_error(checked.error()));
    if (!with_golive) {
      // A quality switch of the destination gives up rather than hold the go-live lock from us.
      cancel_quality_switch(engine.golive(), id);
      continue;
    }
    auto saving = save_golive_config(engine, golive::without_destination(std::move(*config), *checked));
    if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
    locked.state.unlock();
    // A key left behind is harmless: the next destination gets another id.
    (void)engine.secrets().remove(destination_key_entry(id));
  }
  co_return EngineResult<void>{};
}

async::Task<EngineResult<GoLiveConfig>> set_golive_protection(Engine& engine, bool on) {
  auto changing = change_config(engine, true, [on](GoLiveConfig& c) { c.protect = on; });
  co_return co_await std::move(changing);
}

async::Task<EngineResult<GoLiveConfig>> set_aitum_ok(Engine& engine, bool ok) {
  auto changing = change_config(engine, false, [ok](GoLiveConfig& c) { c.aitum_ok = ok; });
  co_return co_await std::move(changing);
}

async::Task<EngineResult<GoLiveConfig>> set_auto_quality(Engine& engine, bool on) {
  auto changing = change_config(engine, false, [on](GoLiveConfig& c) { c.auto_quality = on; });
  co_return co_await std::move(changing);
}

async::Task<EngineResult<GoLiveConfig>> set_destination_enhanced(Engine& engine, std::string id, bool on) {
  auto changing = change_config(engine, true, [&](GoLiveConfig& c) -> EngineResult<void> {
    const auto found = std::ranges::find(c.destinations, id, &DestinationConfig::id);
    if (found == c.destinations.end()) return std::unexpected(EngineError::not_found("destination"));
    if (on && (found->kind != DestinationKind::Twitch || found->canvas == golive::DestinationCanvas::Vertical)) {
      return std::unexpected(EngineError::invalid("enhanced: Twitch's main picture only."));
    }
    found->enhanced = on;
    return {};
  });
  co_return co_await std::move(changing);
}

async::Task<EngineResult<GoLiveConfig>> set_vertical_source(Engine& engine, golive::VerticalSource source) {
  auto changing = change_config(engine, true, [source](GoLiveConfig& c) { c.vertical_source = source; });
  co_return co_await std::move(changing);
}

async::Task<EngineResult<GoLiveConfig>> set_vertical_cut(Engine& engine, golive::CutConfig cut) {
  if (auto usable = golive::check_cut_config(cut); !usable) {
    co_return std::unexpected(EngineError::invalid(std::move(usable.error())));
  }
  auto changing = change_config(engine, true, [cut = std::move(cut)](GoLiveConfig& c) { c.cut = cut; });
  co_return co_await std::move(changing);
}

}  // namespace corvalith::engine
