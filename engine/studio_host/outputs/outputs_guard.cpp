/*
 * Decides whether a change may go on by asking the Studio in steps, each reached only when the one
 * before found nothing active: local output stats, whether it is open, the stream group, the
 * recording, then the wider statistics. The first active answer refuses with 409. A failed read of
 * the last three refuses too and leaves a warning in the log. The small JSON helpers settle what
 * counts as active in those answers.
 */
#include "engine/studio_host/outputs/outputs_guard.hpp"

#include <utility>

#include "base/log.hpp"
#include "engine/studio_host/studio_host_slot.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::studio_host"};

// Only the JSON boolean true counts, of an object that has the member.
bool flag(const json::Value& v, const char* member) {
  return v.is_object() && v.contains(member) && v[member].is_boolean() && v[member].get<bool>();
}

// A stream with active false and reconnecting true still counts as running.
bool live(const json::Value& v) { return flag(v, "active") || flag(v, "reconnecting"); }

EngineError busy(std::string message, std::string hint) {
  return EngineError::action(action_error_new(409, "studio_busy", std::move(message), std::move(hint)));
}

EngineError unreadable(std::string_view what, std::string_view action, const std::string& error) {
  base::log_warn(kLog, "studio output status unavailable; failing closed what={} error={}", what, error);
  return busy("Couldn't check " + std::string(what) + " before " + std::string(action) + ": " + error,
              "Wait a moment or restart Studio before retrying.");
}

}  // namespace

bool stats_show_activity(const json::Value& stats) {
  if (!stats.is_object()) return false;
  // A missing member reads as null, for which `flag` answers false, so absence means inactive.
  auto member = [&](const char* name) { return stats.contains(name) ? stats[name] : json::Value(); };
  if (live(member("stream")) || live(member("vertical_stream")) || live(member("light_stream"))) return true;
  for (const char* name : {"record", "replay", "virtualcam"}) {
    if (flag(member(name), "active")) return true;
  }
  // NDI counts as active unless it says plainly that it is not.
  if (const auto ndi = member("ndi"); ndi.is_object()) {
    // An empty object or {"active":null} counts, only a boolean false doesn't; a null or absent
    // "ndi" never gets here.
    if (!ndi.contains("active") || !(ndi["active"].is_boolean() && !ndi["active"].get<bool>())) return true;
  }
  const auto records = member("source_records");
  return records.is_array() && !records.empty();
}

// The strings are taken by value so that they live in the coroutine across its awaits. Each branch
// that moves `message` and `hint` returns at once, so they are moved at most once.
async::Task<EngineResult<void>> check_outputs_idle(const Engine& engine, std::string action, std::string message,
                                                   std::string hint) {
  auto host = studio_host_or_unavailable(engine);
  if (!host) co_return EngineResult<void>{};
  auto& studio = **host;
  if (studio.output_stats()) co_return std::unexpected(busy(std::move(message), std::move(hint)));

  auto status = co_await studio.status();
  // A Studio that isn't open ends the check here, before the three reads below.
  if (!status || !status->open) co_return EngineResult<void>{};

  auto stream = co_await studio.group_status();
  if (!stream) co_return std::unexpected(unreadable("stream status", action, stream.error()));
  if (live(*stream)) co_return std::unexpected(busy(std::move(message), std::move(hint)));

  auto recording = co_await studio.recording_status();
  if (!recording) co_return std::unexpected(unreadable("recording status", action, recording.error()));
  if (flag(*recording, "active")) co_return std::unexpected(busy(std::move(message), std::move(hint)));

  auto stats = co_await studio.stats();
  if (!stats) co_return std::unexpected(unreadable("studio stats", action, stats.error()));
  if (stats_show_activity(*stats)) co_return std::unexpected(busy(std::move(message), std::move(hint)));
  co_return EngineResult<void>{};
}

async::Task<EngineResult<void>> refuse_while_outputs_active(const Engine& engine, std::string_view what) {
  co_return co_await check_outputs_idle(engine, "changing " + std::string(what),
                                        "Stop streaming and recording before changing " + std::string(what) + ".",
                                        "Stop every active output first.");
}

}  // namespace corvalith::engine
