// The Studio shortcuts held down, and what a change of scene collection does with
// them: every hold ends at once, its keys are remembered as released by force (so
// their later key-ups do nothing), the shortcut stamp moves on so commands sent by
// shortcuts before the change are answered as stale, and the push-to-talk and
// push-to-mute holds are handed to the switch, which lets their keys go on the old
// stage before it is saved.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "studio/document/stage.hpp"

namespace corvalith::studio {

struct StudioShortcutState {
  std::mutex lock;  // guards the three members below
  std::map<std::string, std::set<std::string>> held;  // shortcut id → key combinations held for it
  std::set<std::pair<std::string, std::string>> force_released;
  std::uint64_t stamp_counter = 0;
  // What the edit driver compares a command's stamp with, read without the lock.
  std::shared_ptr<std::atomic<std::uint64_t>> published = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// The held push-to-talk and push-to-mute ids, in no order; empty (and nothing
// changed) without a shortcut state.
[[nodiscard]] std::vector<std::string> take_held_shortcuts(StudioShortcutState* state);
// Those keys let go on the stage; a source that doesn't use the key's mode is left
// as the key leaves it: muted after push-to-talk, sounding after push-to-mute.
// Ids of no source are passed over.
void release_held_push_keys(Stage& stage, const std::vector<std::string>& held);

}  // namespace corvalith::studio
