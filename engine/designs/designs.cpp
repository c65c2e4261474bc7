/*
 * Resolves design ids and keeps the loaded alert design matched to the saved setting. An id is
 * looked up in the installed built-ins, then in the store unless it has the reserved prefix.
 * Choosing a design checks it, saves its id and then runs load_design, which reads the id back and
 * resolves it again, so what is in force comes from what was saved.
 */
#include "engine/designs/designs.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/designs/builtin_designs.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "store/tables/design/designs.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {

namespace {
constexpr std::string_view kBuiltinPrefix = "builtin.";
}

async::Task<EngineResult<core::Design>> resolve_design(EngineRef engine, std::string id) {
  // Holding this pointer keeps the list alive during the search, even if replace swaps in another
  // one meanwhile.
  const auto builtins = engine->builtin_designs().get();
  const auto found = std::find_if(builtins->begin(), builtins->end(), [&](const core::Design& d) { return d.id == id; });
  if (found != builtins->end()) co_return *found;
  // An id such as "builtin.pop" that isn't installed ends here, even when the store has a row
  // under it.
  if (id.starts_with(kBuiltinPrefix)) co_return std::unexpected(EngineError::not_found("design"));
  auto reading = run_blocking(*engine, [id = std::move(id)](store::Database& db) { return store::get_design(db, id); });
  auto read = co_await std::move(reading);
  if (!read) {
    // The store's not-found becomes the same error as a missing built-in, so callers have one case
    // to handle. Other failures pass through as they are.
    if (const auto* s = read.error().as<EngineError::Store>();
        s && std::holds_alternative<store::StoreError::NotFound>(s->error.value)) {
      co_return std::unexpected(EngineError::not_found("design"));
    }
    co_return std::unexpected(std::move(read.error()));
  }
  co_return std::move(*read);
}

async::Task<void> load_design(EngineRef engine) {
  std::optional<core::Design> active;
  auto reading = run_blocking(*engine, [](store::Database& db) { return store::get_alert_design_id(db); });
  auto id = co_await std::move(reading);
  // Two tests are needed: the read may have failed, or it may have succeeded with no design
  // chosen.
  if (id && *id) {
    auto resolving = resolve_design(engine, std::move(**id));
    auto design = co_await std::move(resolving);
    if (design && std::holds_alternative<core::AlertContent>(design->content)) active = std::move(*design);
  }
  // Runs on every path, so a failed read, a missing design or one of another kind clears the
  // design loaded before.
  engine->settings().update([&](SettingsState& s) { s.alert_design = std::move(active); });
}

async::Task<EngineResult<std::optional<std::string>>> read_active_alert_design(const Engine& engine) {
  auto reading = run_blocking(engine, [](store::Database& db) { return store::get_alert_design_id(db); });
  co_return co_await std::move(reading);
}

async::Task<EngineResult<void>> set_active_alert_design(EngineRef engine, std::optional<std::string> id) {
  // No id skips the checks and goes straight to saving, which clears the choice.
  if (id) {
    auto resolving = resolve_design(engine, *id);
    auto design = co_await std::move(resolving);
    if (!design) co_return std::unexpected(std::move(design.error()));
    if (!std::holds_alternative<core::AlertContent>(design->content)) {
      co_return std::unexpected(EngineError::invalid("design_id: " + *id + " is a " +
                                                     json::to_value(core::design_kind(*design)).get<std::string>() +
                                                     " design; pick an alert design."));
    }
  }
  auto saving = run_blocking(*engine, [id](store::Database& db) { return store::set_alert_design_id(db, id); });
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  auto loading = load_design(engine);
  co_await std::move(loading);
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
