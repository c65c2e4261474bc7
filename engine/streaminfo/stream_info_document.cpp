/*
 * Reads and writes the one settings document that holds the presets, the history and the waiting
 * YouTube info. Each change to a preset takes the engine state lock, loads the whole document,
 * edits it in memory and saves it whole, with the guard alive until the coroutine ends; an early
 * return leaves the stored document as it was. The plain load and save take no lock, so a caller
 * that edits must hold it across both.
 */
#include "engine/streaminfo/stream_info_document.hpp"

#include <algorithm>
#include <vector>
#include <utility>

#include "base/time.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/state_lock.hpp"
#include "store/ids.hpp"

namespace corvalith::engine {

EngineError preset_not_found() {
  return {EngineError::NotFoundRecord{"preset_not_found", "That preset doesn't exist.",
                                      "Reload the page; it may have been deleted."}};
}

async::Task<EngineResult<core::stream_info::Saved>> load_stream_info(const Engine& engine) {
  auto loading = load_setting_job<StreamInfoSetting>(engine);
  co_return co_await std::move(loading);
}

async::Task<EngineResult<void>> save_stream_info(const Engine& engine, core::stream_info::Saved doc) {
  auto saving = save_setting_job<StreamInfoSetting>(engine, std::move(doc));
  co_return co_await std::move(saving);
}

async::Task<EngineResult<core::Preset>> save_stream_info_preset(Engine& engine, core::Preset preset, bool is_new) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto loading = load_stream_info(engine);
  auto doc = co_await std::move(loading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  if (is_new) {
    // Counted under the lock, so two creations at once can't both take the last place: with 49
    // presets one more fits, with 50 it is a conflict.
    if (doc->presets.size() >= kStreamInfoPresets) {
      co_return std::unexpected(EngineError::conflict("You can save up to 50 presets."));
    }
    preset.id = store::new_ulid();
  } else if (std::none_of(doc->presets.begin(), doc->presets.end(), [&](const core::Preset& p) { return p.id == preset.id; })) {
    co_return std::unexpected(preset_not_found());
  }
  preset.updated_at = base::now_unix_ms();
  // The stored presets go in for comparison, which is why this runs after the load. The error's
  // wording then picks its kind: "already exists" is a conflict, anything else is invalid input.
  auto checked = core::validate_stream_info_preset(std::move(preset), doc->presets);
  if (!checked) {
    const std::string text = core::to_text(checked.error());
    if (text.find("already exists") != std::string::npos) co_return std::unexpected(EngineError::conflict(text));
    co_return std::unexpected(EngineError::invalid(text));
  }
  // A new preset has a fresh id and is appended, while an update replaces its old entry in place
  // and keeps its position. Both copy, since `checked` is also the return value.
  auto at = std::find_if(doc->presets.begin(), doc->presets.end(), [&](const core::Preset& p) { return p.id == checked->id; });
  if (at != doc->presets.end()) {
    *at = *checked;
  } else {
    doc->presets.push_back(*checked);
  }
  auto saving = save_stream_info(engine, std::move(*doc));
  if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  co_return std::move(*checked);
}

async::Task<EngineResult<void>> delete_stream_info_preset(Engine& engine, std::string id) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto loading = load_stream_info(engine);
  auto doc = co_await std::move(loading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  // Every preset of that id goes, should a hand-edited document hold two.
  const auto removed = std::erase_if(doc->presets, [&](const core::Preset& p) { return p.id == id; });
  // An unknown id returns before the save, so nothing is written.
  if (removed == 0) co_return std::unexpected(preset_not_found());
  auto saving = save_stream_info(engine, std::move(*doc));
  co_return co_await std::move(saving);
}

async::Task<EngineResult<core::Preset>> find_stream_info_preset(const Engine& engine, std::string id) {
  auto loading = load_stream_info(engine);
  auto doc = co_await std::move(loading);
  if (!doc) co_return std::unexpected(std::move(doc.error()));
  for (auto& p : doc->presets) {
    if (p.id == id) co_return std::move(p);
  }
  co_return std::unexpected(preset_not_found());
}

}  // namespace corvalith::engine
