// What the bridge to the media engine remembers from one sync to the next; the
// stage holds it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::studio {

struct EngineSyncState {
  std::mutex lock;  // always taken before the engine's own lock
  std::vector<std::string> left_out;             // reported once while they stay left out
  std::vector<std::uint64_t> vertical_outputs;   // outputs that follow the vertical canvas
  std::optional<std::string> program_scene;      // the scene the engine shows on air
  bool faded_to_black = false;
};

}  // namespace corvalith::studio
