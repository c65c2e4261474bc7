/*
 * Wraps single store calls as awaitable jobs. A job captures its arguments in a closure,
 * run_blocking calls that with the engine's database, and the awaited result goes back to the
 * caller. Settings documents share one way in and out: save_setting_value_job encodes a value to
 * text, and read_setting_json parses it back. Staging a restore needs no engine, and
 * close_unended_stream_health logs a failure instead of returning it.
 */
#include "engine/jobs/one_call_jobs.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/log.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/settings/settings_keys.hpp"
#include "store/backup/backup_list.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/audience/goals.hpp"
#include "store/tables/audience/viewers.hpp"
#include "store/tables/design/overlays.hpp"
#include "store/tables/events/markers.hpp"
#include "store/tables/settings/settings_docs.hpp"

namespace corvalith::engine {

namespace {
constexpr base::LogTarget kLog{"corvalith_engine"};
}

// Like the other jobs that take `const Engine&`, this keeps only a reference across the await, so
// the engine must outlive the task. The store call gets the fixed limit
// kRecentStreamHealthRecords.
async::Task<EngineResult<std::vector<store::StreamHealthRecord>>> load_recent_stream_health(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) {
    return store::list_stream_health_records(db, kRecentStreamHealthRecords);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::vector<core::Marker>>> load_markers_since(const Engine& engine,
                                                                              std::int64_t since) {
  auto job = run_blocking(engine, [since](store::Database& db) {
    return store::list_markers_since(db, since, kMarkersSinceLimit);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<core::Marker>> add_marker_job(const Engine& engine, core::MomentKind kind,
                                                             std::string label, std::optional<core::Platform> platform,
                                                             std::optional<std::int64_t> stream_started_at, bool clip) {
  // `label` is moved because the closure needs a string of its own. The two optionals are captured
  // as they are, so a missing platform or start time reaches the store as missing.
  auto job = run_blocking(engine, [kind, label = std::move(label), platform, stream_started_at, clip](store::Database& db) {
    return store::insert_marker(db, kind, label, platform, stream_started_at, clip);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> mark_marker_clipped_job(const Engine& engine, std::int64_t marker_id) {
  auto job = run_blocking(engine, [marker_id](store::Database& db) { return store::mark_marker_clipped(db, marker_id); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> delete_marker_job(const Engine& engine, std::int64_t marker_id) {
  auto job = run_blocking(engine, [marker_id](store::Database& db) { return store::delete_marker(db, marker_id); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> close_unended_stream_health_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::close_live_stream_health_records(db); });
  co_return co_await std::move(job);
}

// Takes an EngineRef by value, so the coroutine holds it for as long as the job runs. Nothing is
// returned: a failed update costs a warning and doesn't stop whoever awaits this.
async::Task<void> close_unended_stream_health(EngineRef engine) {
  auto job = close_unended_stream_health_job(*engine);
  if (auto closed = co_await std::move(job); !closed) {
    base::log_warn(kLog, "couldn't update unended stream health record error={}", to_text(closed.error()));
  }
}

// Keeps three outcomes apart: a store error, no row, and a value. A row with the text null is a
// value, namely JSON null, and not the empty optional that a missing row gives.
store::StoreResult<std::optional<json::Value>> read_setting_json(store::Database& db, std::string_view key) {
  auto text = read_setting(db, key);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::optional<json::Value>{};
  auto value = json::parse_value(**text);
  if (!value) {
    // The key goes into the message to tell which document is damaged: for the key tips it names
    // "the tips settings", along with the parser's reason.
    return std::unexpected(store::StoreError::damaged("the " + std::string(key) + " settings", json::to_text(value.error())));
  }
  return std::optional<json::Value>(std::move(*value));
}

async::Task<EngineResult<std::optional<json::Value>>> read_setting_json_job(const Engine& engine, std::string key) {
  auto job = run_blocking(engine, [key = std::move(key)](store::Database& db) { return read_setting_json(db, key); });
  co_return co_await std::move(job);
}

// `amount` is signed and passed on unchecked, so any limit on the progress is up to the store
// call. A goal that doesn't exist comes back as an error.
async::Task<EngineResult<core::Goal>> adjust_goal_job(const Engine& engine, std::string goal_id, std::int64_t amount) {
  auto job = run_blocking(engine, [goal_id = std::move(goal_id), amount](store::Database& db) {
    return store::adjust_goal_progress(db, goal_id, amount);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> delete_overlay_job(const Engine& engine, std::string overlay_id) {
  auto job = run_blocking(engine, [overlay_id = std::move(overlay_id)](store::Database& db) {
    return store::delete_overlay_row(db, overlay_id);
  });
  co_return co_await std::move(job);
}

// The text is made in the closure's capture list, which is evaluated here and not when the job
// runs. Moving value_to_text into the body would do the encoding while the job has the database.
async::Task<EngineResult<void>> save_setting_value_job(const Engine& engine, std::string key, json::Value value) {
  // Written before the job: the writer is never held for the encoding.
  auto job = run_blocking(engine, [key = std::move(key), text = json::value_to_text(value)](store::Database& db) {
    return store::upsert_setting(db, key, text);
  });
  co_return co_await std::move(job);
}

// Not a coroutine itself: it returns the other job's task directly. The key is turned into a
// std::string because that job takes its key by value and moves it into its closure.
async::Task<EngineResult<void>> save_tips_job(const Engine& engine, json::Value page) {
  return save_setting_value_job(engine, std::string(settings_key::kTips), std::move(page));
}

async::Task<EngineResult<void>> delete_tips_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::delete_setting(db, settings_key::kTips); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> keep_recap_job(const Engine& engine, json::Value recap) {
  return save_setting_value_job(engine, std::string(settings_key::kSmartRecap), std::move(recap));
}

// The stored text is already valid JSON, so no encoding is needed and read_setting_json gives it
// back as the boolean true. Being an upsert, it can be repeated without adding a second row.
async::Task<EngineResult<void>> mark_setup_done_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) {
    return store::upsert_setting(db, settings_key::kSetupDone, "true");
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<void>> save_viewer_note_job(const Engine& engine, core::Platform platform,
                                                     std::string user_id, std::string note) {
  auto job = run_blocking(engine, [platform, user_id = std::move(user_id), note = std::move(note)](store::Database& db) {
    return store::set_viewer_note(db, platform, user_id, note);
  });
  co_return co_await std::move(job);
}

// Uses the run_blocking form without an engine, whose closure gets no database; the folder and the
// id are all that stage_restore is given.
async::Task<EngineResult<void>> stage_backup_restore_job(std::filesystem::path data_folder, std::string backup_id) {
  auto job = run_blocking([data_folder = std::move(data_folder), backup_id = std::move(backup_id)] {
    return store::stage_restore(data_folder, backup_id);
  });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
