// A replay written out: a snapshot of the replay ring saved as one ordinary recording
// file through the same writers as a recording, sound interleaved before the video
// packet it does not come after.
#pragma once

#include <string>

#include "ziroraraz/encode/output_pipeline.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] std::expected<void, EngineError> save_replay_file(ReplaySnapshot snapshot, const std::string& path);
[[nodiscard]] EngineError replay_write_error(const std::string& path, const IoError& error);

}  // namespace corvalith::ziroraraz
