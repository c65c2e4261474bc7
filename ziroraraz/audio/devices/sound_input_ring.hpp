// Where a capture source leaves its sound for the audio thread: one producer, one
// consumer, no lock. Samples go into a power-of-two float ring and each block gets
// an entry (arrival time; frames, rate and channels packed in one word); the
// producer publishes the entry after its samples, the audio thread reads entries up
// to the published count and then gives their room back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

struct SoundEntry {
  std::uint64_t arrival = 0;
  std::uint32_t frames = 0;
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
  [[nodiscard]] std::size_t samples() const { return static_cast<std::size_t>(frames) * channels; }
};

class SoundInputRing {
 public:
  static constexpr std::size_t kSamples = 524'288;
  static constexpr std::size_t kEntries = 512;
  static constexpr std::size_t kMostBlockSamples = 8'192;

  SoundInputRing(std::size_t samples = kSamples, std::size_t entries = kEntries);

  // Producer: one block of interleaved samples; false (and counted) when full.
  bool write(std::span<const float> samples, std::uint32_t channels, std::uint32_t rate, std::uint64_t arrival);

  // Consumer: the oldest unread entry, copied out into `out` (grown as needed), or
  // nothing when none is published.
  [[nodiscard]] std::optional<SoundEntry> read(std::vector<float>& out);

  [[nodiscard]] std::uint64_t dropped_blocks() const { return dropped_blocks_.load(); }
  [[nodiscard]] std::uint64_t dropped_frames() const { return dropped_frames_.load(); }

 private:
  std::vector<float> samples_;
  std::vector<std::uint64_t> entries_;  // two words per entry
  std::size_t sample_mask_;
  std::size_t entry_mask_;
  std::uint64_t write_position_ = 0;  // producer's own
  std::atomic<std::uint64_t> read_position_{0};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint64_t> dropped_blocks_{0};
  std::atomic<std::uint64_t> dropped_frames_{0};
};

using SoundInputRingRef = std::shared_ptr<SoundInputRing>;

}  // namespace corvalith::ziroraraz
