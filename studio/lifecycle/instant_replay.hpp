// The instant replay's bookkeeping: the newest saved replay already acted on, a
// replay loaded into its source and not playing yet, and a replay on air.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace corvalith::studio {

struct PendingReplay {
  std::string scene;   // the replay scene to put on air
  std::string source;  // the media source it plays in
  std::chrono::steady_clock::time_point started;
};

struct PlayingReplay {
  std::string scene_before;
  std::string scene;
  std::string source;
  std::chrono::steady_clock::time_point started;
};

struct InstantReplay {
  std::optional<std::filesystem::path> last_seen;
  std::optional<PendingReplay> pending;
  std::optional<PlayingReplay> playing;
};

}  // namespace corvalith::studio
