// Jobs that make exactly one store call for a route or an engine task and
// hand its result back unchanged. The limits are the jobs' own, not the
// callers'.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/labels/goals.hpp"
#include "core/model/moment_kind.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "store/tables/events/markers.hpp"
#include "store/tables/settings/health_record.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kRecentStreamHealthRecords = 5;
inline constexpr std::uint32_t kMarkersSinceLimit = 5'000;

// Newest first.
[[nodiscard]] async::Task<EngineResult<std::vector<store::StreamHealthRecord>>> load_recent_stream_health(
    const Engine& engine);
// Oldest first, from `since` on.
[[nodiscard]] async::Task<EngineResult<std::vector<core::Marker>>> load_markers_since(const Engine& engine,
                                                                                            std::int64_t since);

// A stream marker for a moment; the stored marker with its id.
[[nodiscard]] async::Task<EngineResult<core::Marker>> add_marker_job(
    const Engine& engine, core::MomentKind kind, std::string label, std::optional<core::Platform> platform,
    std::optional<std::int64_t> stream_started_at, bool clip);
// Succeeds whether or not the marker is still stored.
[[nodiscard]] async::Task<EngineResult<void>> mark_marker_clipped_job(const Engine& engine, std::int64_t marker_id);
// The store's NotFound when no marker has that id.
[[nodiscard]] async::Task<EngineResult<void>> delete_marker_job(const Engine& engine, std::int64_t marker_id);

// Once per start: the health records a previous run left live end uncleanly
// (warn "couldn't update unended stream health record" with error= on failure).
[[nodiscard]] async::Task<EngineResult<void>> close_unended_stream_health_job(const Engine& engine);
[[nodiscard]] async::Task<void> close_unended_stream_health(EngineRef engine);

// A settings document read as any JSON value; none without a row, the
// store's JSON error for a value that isn't JSON.
[[nodiscard]] store::StoreResult<std::optional<json::Value>> read_setting_json(store::Database& db,
                                                                              std::string_view key);
[[nodiscard]] async::Task<EngineResult<std::optional<json::Value>>> read_setting_json_job(const Engine& engine,
                                                                                         std::string key);

[[nodiscard]] async::Task<EngineResult<core::Goal>> adjust_goal_job(const Engine& engine, std::string goal_id,
                                                                  std::int64_t amount);
[[nodiscard]] async::Task<EngineResult<void>> delete_overlay_job(const Engine& engine, std::string overlay_id);

// Any JSON value stored under `key` as compact JSON, members of every object
// in byte order: the product-account document ("corvalith_account", null once
// signed out; read back with read_setting_json_job), and the two below.
[[nodiscard]] async::Task<EngineResult<void>> save_setting_value_job(const Engine& engine, std::string key,
                                                                   json::Value value);

// The tip page document as the relay answered it (with "page_url" and
// "webhooks" added by the route), the written recap ("at", "started_at",
// "summary"): stored as compact JSON, members of every object in byte order.
// The cloud voice choice is saved with save_setting_job<TtsCloudSetting>.
[[nodiscard]] async::Task<EngineResult<void>> save_tips_job(const Engine& engine, json::Value page);
// Taking down a tip page that has no row succeeds.
[[nodiscard]] async::Task<EngineResult<void>> delete_tips_job(const Engine& engine);
[[nodiscard]] async::Task<EngineResult<void>> keep_recap_job(const Engine& engine, json::Value recap);

// "setup_done" holds true from then on.
[[nodiscard]] async::Task<EngineResult<void>> mark_setup_done_job(const Engine& engine);
[[nodiscard]] async::Task<EngineResult<void>> save_viewer_note_job(const Engine& engine, core::Platform platform,
                                                                 std::string user_id, std::string note);
// Files only: the backup restored at the next start.
[[nodiscard]] async::Task<EngineResult<void>> stage_backup_restore_job(std::filesystem::path data_folder,
                                                                     std::string backup_id);

}  // namespace corvalith::engine
