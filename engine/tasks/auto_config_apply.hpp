// Putting the automatic configuration into the Studio on probation: apply writes
// the settings from before it to "auto-config-pending.json" first, Keep confirms
// them, Undo or 30 s without Keep put the previous ones back, and the first minute
// on air is watched for frames the encoder drops (then a rollback is offered,
// never forced while live). What a crash left is put back before anything new is
// applied ("engine/tasks/auto_config_rollback.hpp").
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "studio/settings/auto_config_view.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kUndoReason = "Restored your previous settings.";
inline constexpr std::string_view kTimeoutRollbackReason =
    "Automatically rolled back after 30 s with no Keep confirmation.";

// `video_encoder` and `scale` tell an absent member (left as an empty object)
// from an explicit null (clear it).
struct AutoConfigApplyRequest {
  std::optional<std::string> encoder;
  std::optional<std::map<std::string, json::Value>> encoder_settings;
  std::optional<std::string> label;
  json::Value video_encoder = json::Value::object();
  std::optional<std::uint32_t> fps;
  std::optional<std::uint32_t> video_kbps;
  json::Value scale = json::Value::object();
};
CORVALITH_JSON_RECORD(AutoConfigApplyRequest);

[[nodiscard]] async::Task<EngineResult<studio::AutoConfigView>> apply_auto_config(EngineRef engine,
                                                                                  AutoConfigApplyRequest req);
[[nodiscard]] async::Task<EngineResult<studio::AutoConfigView>> keep_auto_config(EngineRef engine);
// Undo: the previous settings back, trigger user_undo.
[[nodiscard]] async::Task<EngineResult<studio::AutoConfigView>> undo_auto_config(EngineRef engine);
[[nodiscard]] async::Task<EngineResult<studio::AutoConfigView>> rollback_auto_config(
    EngineRef engine, std::optional<std::uint64_t> expected_generation, std::string reason,
    studio::RollbackTrigger trigger);

// The watch of one applied generation; ends by itself.
[[nodiscard]] async::Task<void> watch_applied_auto_config(EngineRef engine, std::uint64_t generation,
                                                          std::chrono::nanoseconds tick);

}  // namespace corvalith::engine
