/*
 * Carries documents between the store and the cloud sync, one blocking job per call. What goes out
 * is gathered by list reads; what comes in is moved into a closure that writes it, replaces the
 * stored copy or leaves it alone, depending on the document. Store errors travel back through the
 * awaited result, except for deletions, which drop them. A local overlay kept beside the web's
 * version is renamed first and then inserted as a new one.
 */
#include "engine/jobs/cloud_sync_jobs.hpp"

#include <utility>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "base/try.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/tables/alerts/alert_rules.hpp"
#include "store/tables/design/designs.hpp"
#include "store/tables/design/overlays.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {

namespace {
// The dot is part of the match: "builtin" alone is treated as an ordinary id.
constexpr std::string_view kBuiltinPrefix = "builtin.";
}

async::Task<EngineResult<LocalDocuments>> read_local_documents_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) -> store::StoreResult<LocalDocuments> {
    LocalDocuments out;
    CORVALITH_TRY(out.overlays, store::list_overlays(db));
    // May write as well as read: listing the rules seeds the defaults when the table is empty.
    CORVALITH_TRY(out.alert_rules, store::list_alert_rules(db));
    CORVALITH_TRY(out.designs, store::list_designs(db));
    CORVALITH_TRY(out.active_alert_design, store::get_alert_design_id(db));
    return out;
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::vector<core::AlertRule>>> read_alert_rules_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::list_alert_rules(db); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> save_synced_alert_rule_job(const Engine& engine, core::AlertRule rule) {
  auto job = run_blocking(engine, [rule = std::move(rule)](store::Database& db) { return store::save_alert_rule(db, rule); });
  co_return co_await std::move(job);
}

async::Task<void> delete_synced_alert_rule_job(const Engine& engine, std::string rule_id) {
  // Both the store's answer and the job's own result are discarded, so the caller can't tell a
  // removed rule from one that was never there.
  auto job = run_blocking(engine, [id = std::move(rule_id)](store::Database& db) {
    (void)store::remove_alert_rule(db, id);
  });
  (void)co_await std::move(job);
}

async::Task<void> delete_synced_design_job(const Engine& engine, std::string design_id) {
  auto job = run_blocking(engine, [id = std::move(design_id)](store::Database& db) { (void)store::delete_design(db, id); });
  (void)co_await std::move(job);
}

async::Task<void> delete_synced_overlay_job(const Engine& engine, std::string overlay_id) {
  auto job = run_blocking(engine, [id = std::move(overlay_id)](store::Database& db) {
    (void)store::delete_overlay_row(db, id);
  });
  (void)co_await std::move(job);
}

async::Task<EngineResult<void>> apply_synced_design_job(const Engine& engine, core::Design design) {
  auto job = run_blocking(engine, [design = std::move(design)](store::Database& db) -> store::StoreStatus {
    // A stored copy that can't be read is replaced the same way as a missing one:
    // the insert of a taken id then fails and says so.
    if (store::get_design(db, design.id)) {
      CORVALITH_CHECK_OR_RETURN(store::update_design(db, design, /*fill_origin_source=*/false, std::nullopt));
    } else {
      // insert_design answers with the stored design; this job passes on only whether it failed.
      CORVALITH_CHECK_OR_RETURN(store::insert_design(db, design));
    }
    return {};
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<core::Design>> store_new_design_job(const Engine& engine, core::Design design) {
  auto job = run_blocking(engine, [design = std::move(design)](store::Database& db) { return store::insert_design(db, design); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<core::Overlay>> apply_synced_overlay_job(const Engine& engine, core::Overlay overlay) {
  auto job = run_blocking(engine, [overlay = std::move(overlay)](store::Database& db) {
    return store::upsert_overlay(db, overlay);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> apply_synced_alert_design_job(const Engine& engine,
                                                              std::optional<std::string> design_id) {
  auto job = run_blocking(engine, [id = std::move(design_id)](store::Database& db) -> store::StoreStatus {
    // No id and builtin ids skip the lookup and go straight to the write, so "builtin.neon" is
    // stored whether or not a design row has that id.
    if (id && !id->starts_with(kBuiltinPrefix)) {
      // A design this computer doesn't hold yet leaves the current choice.
      if (!store::get_design(db, *id)) return {};
    }
    return store::set_alert_design_id(db, id);
  });
  co_return co_await std::move(job);
}

std::string overlay_copy_name(std::string_view local_name) {
  // Trimming comes before the mark is added, so "  Main  " gives "Main (this PC)".
  const std::string named = std::string(base::trim(local_name)) + " (this PC)";
  // The cut comes after the mark and counts characters, not bytes: a name of 55 characters keeps
  // only " (thi" of the mark, and one of 60 or more keeps none of it.
  return std::string(base::take_chars(named, kOverlayCopyNameChars));
}

async::Task<EngineResult<core::Overlay>> copy_local_overlay_job(const Engine& engine, core::Overlay local) {
  local.name = overlay_copy_name(local.name);
  // The insert gives the copy a new id and token, so the ones it still carries from the original
  // don't clash.
  auto job = run_blocking(engine, [copy = std::move(local)](store::Database& db) { return store::insert_overlay(db, copy); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
