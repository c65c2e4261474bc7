/*
 * Carries blocks of sound from one producer thread to one consumer thread through two rings whose
 * sizes are powers of two. write() and read() count positions upwards without wrapping and mask
 * them at each access; the release stores that end one pair with the acquire loads that start the
 * other, so neither touches slots still in use. A block that does not fit whole is dropped and
 * counted.
 */
#include "ziroraraz/audio/devices/sound_input_ring.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

// 1,000 gives 1,024 and 0 gives 1, so that size minus one works as an index mask.
std::size_t power_of_two(std::size_t n) {
  std::size_t c = 1;
  while (c < n) c <<= 1;
  return c;
}

}  // namespace

SoundInputRing::SoundInputRing(std::size_t samples, std::size_t entries)
    : samples_(power_of_two(samples)),
      entries_(2 * power_of_two(entries)),
      sample_mask_(samples_.size() - 1),
      entry_mask_(entries_.size() / 2 - 1) {}

bool SoundInputRing::write(std::span<const float> samples, std::uint32_t channels, std::uint32_t rate,
                           std::uint64_t arrival) {
  if (channels == 0) return false;
  // A trailing partial frame is cut off: 7 samples of 2 channels store 6.
  const std::size_t n = samples.size() - samples.size() % channels;
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  const std::uint64_t used = write_position_ - read_position_.load(std::memory_order_acquire);
  // With 512 entries the mask is 511, so a difference of 512 means full.
  if (written - read > entry_mask_ || used + n > samples_.size()) {
    dropped_blocks_.fetch_add(1, std::memory_order_relaxed);
    dropped_frames_.fetch_add(n / channels, std::memory_order_relaxed);
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) samples_[(write_position_ + i) & sample_mask_] = samples[i];
  write_position_ += n;
  const std::size_t e = (written & entry_mask_) * 2;
  entries_[e] = arrival;
  entries_[e + 1] = static_cast<std::uint64_t>(n / channels) | (static_cast<std::uint64_t>(rate & 0xFF'FFFF) << 32) |
                    (static_cast<std::uint64_t>(channels & 0xFF) << 56);
  written_.store(written + 1, std::memory_order_release);
  return true;
}

std::optional<SoundEntry> SoundInputRing::read(std::vector<float>& out) {
  const std::uint64_t r = read_.load(std::memory_order_relaxed);
  if (r == written_.load(std::memory_order_acquire)) return std::nullopt;
  const std::size_t e = (r & entry_mask_) * 2;
  SoundEntry entry;
  entry.arrival = entries_[e];
  const std::uint64_t packed = entries_[e + 1];
  entry.frames = static_cast<std::uint32_t>(packed & 0xFFFF'FFFFULL);
  entry.rate = static_cast<std::uint32_t>((packed >> 32) & 0xFF'FFFFULL);
  entry.channels = static_cast<std::uint32_t>(packed >> 56);
  const std::size_t n = entry.samples();
  if (out.size() < n) out.resize(n, 0.0F);
  const std::uint64_t pos = read_position_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < n; ++i) out[i] = samples_[(pos + i) & sample_mask_];
  // Both stores follow the copy, since they let the producer overwrite this room.
  read_position_.store(pos + n, std::memory_order_release);
  read_.store(r + 1, std::memory_order_release);
  return entry;
}

}  // namespace corvalith::ziroraraz
