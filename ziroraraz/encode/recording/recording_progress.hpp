// A running recording as its output's thread last left it, for readers that must not
// wait on the encoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvalith::ziroraraz {

// What the Studio reads between its calls: enough to start the next file when one
// of its limits is reached, or at once when the engine needs one.
struct RecordingProgress {
  std::optional<std::string> failure;  // the file stopped being written
  std::uint64_t bytes = 0;             // written to the current file
  std::uint32_t auto_splits = 0;       // new files the engine started by itself
  bool paused = false;
  // A new file waits for its first key frame: asking for another now is refused.
  bool next_file_waiting = false;
  // A rebuilt encoder's pictures are held back for a new file.
  bool new_file_wanted = false;
};

}  // namespace corvalith::ziroraraz
