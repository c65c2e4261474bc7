// The reader of the Matroska stream a media file's FFmpeg writes: raw pictures and
// raw float sound turned into queued pictures and sound chunks, each stamped with
// the moment it is due on the engine clock, paced so it never runs far ahead.
// Only the subset FFmpeg writes for uncompressed tracks is read; the track types and
// the payload sizes are trusted, codec ids are not looked at.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "ziroraraz/media/media_shared.hpp"

namespace corvalith::ziroraraz {

struct MatroskaRun {
  int fd = -1;
  MediaPictureFormat format = MediaPictureFormat::Rgba;
  bool full_range = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t start = 0;  // the media position this run starts at, ns
  std::uint32_t speed = 100;
  std::optional<std::uint64_t> continuation;  // due moment of the first block when a loop goes on
};

struct MatroskaRunResult {
  bool by_command = false;  // a queued command or the stop flag ended it
  std::optional<std::string> failure;  // the stream was malformed or broke
  std::uint64_t handed_on = 0;
  __int128 furthest_end = 0;  // ns of stream time
  std::optional<std::pair<__int128, std::uint64_t>> base;  // (block time, engine clock) of the first block
};

[[nodiscard]] MatroskaRunResult read_matroska_stream(const MatroskaRun& run, MediaShared& shared,
                                                     const std::atomic<bool>& stop);

// Due moment on the engine clock of a block `block_time` ns of stream time, at a speed.
[[nodiscard]] std::uint64_t block_due(std::uint64_t base_clock, __int128 base_time, __int128 block_time,
                                      std::uint32_t speed);

}  // namespace corvalith::ziroraraz
