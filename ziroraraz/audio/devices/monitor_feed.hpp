// Monitoring: the monitoring mix on its way to the user's speakers. Between the
// audio thread and the speakers' callback sits a sample ring; the audio thread
// writes into it through a sinc resampler whose ratio it nudges block by block to
// keep about 40 ms in the ring, since the speakers run on their own clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziroraraz/audio/mixer/sinc_resampler.hpp"
#include "ziroraraz/audio/thread/hand_over_slots.hpp"

namespace corvalith::ziroraraz {

// Shared with the speakers' callback. Positions only grow; a slot is a position
// modulo the capacity. The audio thread alone writes samples and the write
// position; the callback alone reads them and moves the read position.
struct SpeakerRing {
  SpeakerRing(std::size_t capacity, std::uint32_t channels, std::size_t start_fill, std::size_t max_fill);
  std::vector<float> samples;
  std::size_t capacity = 0;
  std::uint32_t channels = 2;
  std::size_t start_fill = 0;
  std::size_t max_fill = 0;
  std::atomic<std::uint64_t> read{0};
  std::atomic<std::uint64_t> write{0};
  std::atomic<bool> playing{false};
  std::atomic<bool> input_ended{false};
  std::atomic<std::uint64_t> underruns{0};
  std::atomic<std::uint64_t> played{0};
};

struct MonitorState {
  ResamplerPtr resampler;
  std::vector<float> input_left;
  std::vector<float> input_right;
  std::vector<float> output_left;
  std::vector<float> output_right;
  std::shared_ptr<SpeakerRing> ring;
  std::uint64_t speaker_rate = 48'000;
  double fill_s = 0.04;
  std::uint32_t speaker_channels = 2;
  bool reset_request = false;
};

struct MonitorShared {
  PoisonableLock lock;
  MonitorState state;
};

// What the audio thread holds while monitoring is on.
struct MonitorFeed {
  std::shared_ptr<std::atomic<bool>> stopped;
  std::shared_ptr<MonitorShared> state;
  std::shared_ptr<std::atomic<bool>> idle;
  std::shared_ptr<MonitorDeviceRecord> device;  // the speakers in use
};

// A feed over a fresh state: the resampler for mix rate → speaker rate, fill 40 ms.
[[nodiscard]] std::optional<MonitorFeed> make_monitor_feed(std::uint32_t mix_rate, std::shared_ptr<SpeakerRing> ring,
                                                           std::uint32_t speaker_rate);

// One block of the monitoring mix (interleaved stereo).
void feed_monitor(const MonitorFeed& feed, std::span<const float> samples);
// A pass in which monitoring is on but nothing is monitored.
void mark_monitor_idle(const MonitorFeed& feed);
[[nodiscard]] std::optional<std::string> monitor_device_name(const MonitorDeviceRecord& device);

// The speakers' data callback: fills `out` (interleaved in the ring's channel layout)
// from the ring, zeros where it has nothing.
void speaker_callback(SpeakerRing& ring, std::span<float> out);

}  // namespace corvalith::ziroraraz
