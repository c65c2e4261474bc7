// What each Studio shortcut action does, run to its end through the Studio host
// and the show's key actions. A toggle reads the Studio first; a press sent for
// a Studio that has been rebuilt since stops at its next read and does nothing.
// Names outside the vocabulary do nothing; only the push keys act on releases.
//
//   "record"  "scene:Live"  "show:Live\nCam"  "filter:Mic\nGate"  "quick:2"
//   "push_to_talk:Mic"  "push_show:Live\nBRB"  (the push-to-hold keys)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/system/push_hold_keys.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "studio/lifecycle/studio_command.hpp"

namespace corvalith::desktop {

// Sent by the release of every held key, never bound by a user.
inline constexpr std::string_view kReleaseHolds = "release_holds";

// The plain names this runner acts on, in its table's order.
[[nodiscard]] std::vector<std::string_view> plain_action_names();

// Push-to-talk, push-to-mute and push-to-hold keys: they act on releases too.
[[nodiscard]] bool is_push_type_action(std::string_view action);

struct StudioKeyRun {
  engine::EngineRef engine;
  PublishedEpoch published;
};

[[nodiscard]] async::Task<engine::EngineResult<void>> run_studio_key_action(StudioKeyRun run, std::string action,
                                                                            bool pressed, std::uint64_t epoch);

// The vertical canvas on, its first scene named "Vertical" or, when that name is
// taken, "Vertical 2" to "Vertical 10".
[[nodiscard]] async::Task<engine::EngineResult<void>> show_vertical_preview(const engine::Engine& engine);

// The source's own audio state, else its row in the program scene's audio list;
// not muted when neither says.
[[nodiscard]] async::Task<engine::EngineResult<bool>> source_is_muted(const engine::Engine& engine,
                                                                      std::string source);

// The "mute:" toggle's change is an edit that undo takes back; a push key's is not.
[[nodiscard]] studio::StudioCommand mute_toggle_command(std::string source, bool muted, std::uint64_t epoch);
[[nodiscard]] studio::StudioCommand push_mute_command(std::string source, bool muted, std::uint64_t epoch);

}  // namespace corvalith::desktop
