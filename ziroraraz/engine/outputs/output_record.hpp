// What the engine itself keeps of each running output beside its pipeline: where the
// media go, what it shows, the side of the show it takes, and whether it keeps the
// system awake. The pipeline lives on the output's own thread; this is the engine's
// bookkeeping under its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ziroraraz/engine/canvas_spec.hpp"

namespace corvalith::ziroraraz {

enum class OutputKind : std::uint8_t { Stream, Record, Replay };

inline constexpr std::uint8_t kNoScaling = 255;

// The picture an output takes before it is scaled to its own size, and the scale
// filter that brings it there (kNoScaling: taken as it is).
struct OutputScaling {
  std::uint32_t base_width = 0;
  std::uint32_t base_height = 0;
  std::uint8_t filter = kNoScaling;
  friend bool operator==(const OutputScaling&, const OutputScaling&) = default;
};

struct OutputRecord {
  OutputKind kind = OutputKind::Record;
  CanvasSpec canvas;            // scene, size and rate divisor the output takes
  OutputScaling scaling;
  std::size_t extra_qualities = 0;  // extra-quality encoders running
  bool records_file = false;    // a recording file open or a next file waiting
  std::uint8_t role = 2;        // 1 while the target is a stream, else 2
  bool follows_vertical = false;  // its scene is the vertical canvas's current one
  bool source_alone = false;      // its scene frames one source; nothing of it is mixed
};

// The scaling after a live picture change to new_w x new_h: the base is the canvas
// for a program output; a scene output keeps its base while it scales, else its old
// size becomes the base. A new size equal to the base needs no filter; one that
// differs keeps the filter, or takes the bicubic one when there was none.
[[nodiscard]] OutputScaling scaling_after_picture_change(const OutputRecord& output, std::uint32_t canvas_width,
                                                         std::uint32_t canvas_height, std::uint32_t new_width,
                                                         std::uint32_t new_height);

// Streams keep the system awake, and recordings while a file is open or waiting.
[[nodiscard]] bool keeps_system_awake(const OutputRecord& output);

// The keep-awake flag the engine last reported and how many times it changed.
struct KeepAwakeMark {
  bool active = false;
  std::uint64_t epoch = 0;
};

// Applies a mark (the caller's way of asking the system to stay awake); a mark older
// than one already applied is ignored.
using KeepAwakeHook = std::function<void(std::uint64_t epoch, bool awake)>;

}  // namespace corvalith::ziroraraz
