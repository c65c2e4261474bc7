// Auto quality: when the upload struggles the stream's quality steps down
// by 15 points (to no less than 40), and once the upload has been calm for
// 30 s it steps back up by 10. The caller keeps one state per stream or
// encode group and turns the percent into bitrates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::core {

struct DestinationUpload {
  std::string name;
  std::uint64_t lost = 0;          // cumulative lost packets
  std::uint64_t connected_ms = 0;  // how long connected; 0 when not
  bool connected = false;
};

struct UploadSnapshot {
  std::vector<DestinationUpload> destinations;
  std::uint64_t dropped = 0;  // cumulative dropped frames of the stream output
  bool paused = false;        // upload protection paused a destination
};

struct AutoQualityState {
  std::optional<std::uint64_t> started_at;
  std::optional<UploadSnapshot> previous;
  std::uint64_t last_problem_at = 0;
  std::uint64_t last_change_at = 0;
  std::uint8_t quality_pct = 100;
};

bool upload_got_worse(const UploadSnapshot& previous, const UploadSnapshot& now);

// The new quality percent, only when it changed on this tick.
std::optional<std::uint8_t> auto_quality_step(AutoQualityState& state, std::uint64_t now, UploadSnapshot snapshot);

// While auto quality is off: keeps the history and the problem time so that
// switching it on does not raise the quality right after a problem.
void auto_quality_observe(AutoQualityState& state, std::uint64_t now, UploadSnapshot snapshot);

}  // namespace corvalith::core
