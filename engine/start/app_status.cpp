#include "engine/start/app_status.hpp"

#include <map>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "core/model/platform.hpp"
#include "engine/jobs/one_call_jobs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_keys.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/running_marker.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::engine {

namespace {

async::Task<bool> setup_done(const Engine& engine) {
  auto read = read_setting_json_job(engine, std::string(settings_key::kSetupDone));
  auto stored = co_await std::move(read);
  if (stored && *stored && (*stored)->is_boolean() && (*stored)->get<bool>()) co_return true;
  // Installs from before the mark count as set up once they have an overlay.
  auto listing = run_blocking(engine, [](store::Database& db) { return store::list_overlays(db); });
  auto overlays = co_await std::move(listing);
  co_return overlays && !overlays->empty();
}

}  // namespace

async::Task<json::Value> app_status(const Engine& engine) {
  struct Copy {
    std::map<std::string, AccountStatus> connectors;
    json::Value live;
    bool panic = false;
  };
  Copy copy = engine.settings().read([](const SettingsState& s) {
    Copy c{s.platform_states, json::Value::object(), s.panic_on};
    for (const auto& [platform, on] : s.live) c.live[std::string(core::platform_name(platform))] = on;
    return c;
  });
  json::Value out = json::Value::object();
  out["connectors"] = json::to_value(copy.connectors);
  out["live"] = std::move(copy.live);
  out["panic"] = copy.panic;
  out["safe_mode"] = json::to_value(safe_mode_snapshot(engine));
  auto checking = setup_done(engine);
  out["setup_done"] = co_await std::move(checking);
  co_return out;
}

}  // namespace corvalith::engine
