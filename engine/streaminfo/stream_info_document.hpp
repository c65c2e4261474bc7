// The stream info document under the settings key "stream_info": the saved
// presets, the history of what was applied (newest first, twenty at most) and
// the info that waits for YouTube's live broadcast. Every writer holds the
// engine state lock from its load to the end of its save; readers take no lock.
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/show/saved_stream_info.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kStreamInfoPresets = 50;

// The last saved document; a missing row or member reads as empty.
[[nodiscard]] async::Task<EngineResult<core::stream_info::Saved>> load_stream_info(const Engine& engine);
// Stores the document whole; the caller holds the engine state lock.
[[nodiscard]] async::Task<EngineResult<void>> save_stream_info(const Engine& engine, core::stream_info::Saved doc);

// Creates (a new ULID, at most 50 presets) or updates the preset with `preset.id`.
[[nodiscard]] async::Task<EngineResult<core::Preset>> save_stream_info_preset(Engine& engine, core::Preset preset,
                                                                             bool is_new);
[[nodiscard]] async::Task<EngineResult<void>> delete_stream_info_preset(Engine& engine, std::string id);
[[nodiscard]] async::Task<EngineResult<core::Preset>> find_stream_info_preset(const Engine& engine, std::string id);

// 404 "preset_not_found", "That preset doesn't exist.".
[[nodiscard]] EngineError preset_not_found();

}  // namespace corvalith::engine
