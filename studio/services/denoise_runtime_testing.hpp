// Tests only: a deep-filtering runtime of our own that delays each channel by a
// fixed number of samples and scales it by a fixed gain, reporting a model shape
// chosen by the test (so its delay may break the filter's timing), and recording
// what it was asked, for the test thread to read under its lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "studio/services/denoise_runtime.hpp"
#include "studio/services/sample_queue.hpp"

namespace corvalith::studio::testing {

struct RuntimeRecord {
  std::mutex lock;
  std::vector<DenoiseRuntimeParams> made;
  std::vector<float> limits;  // each set_attenuation_limit
  std::uint64_t frames = 0;
};

struct RuntimeShape {
  float gain = 0.5F;
  std::uint32_t delay = 1'440;  // with the output rings' hop of zeros: 1,920 in all
  std::uint32_t hop = 480;
  std::uint32_t fft_size = 960;
  std::uint32_t look_ahead = 2;
  // Frames (counted from 1) on which process fails; 0 never.
  std::uint64_t failing_frame = 0;
};

class DelayRuntime final : public DenoiseRuntime {
 public:
  DelayRuntime(RuntimeShape shape, std::shared_ptr<RuntimeRecord> record) : shape_(shape), record_(std::move(record)) {
    for (SampleQueue& q : lines_) q.push_zeros(shape_.delay);
  }
  std::uint32_t hop() const override { return shape_.hop; }
  std::uint32_t fft_size() const override { return shape_.fft_size; }
  std::uint32_t look_ahead() const override { return shape_.look_ahead; }
  void set_attenuation_limit(float db) override {
    const std::lock_guard guard(record_->lock);
    record_->limits.push_back(db);
  }
  std::expected<void, std::string> process(std::span<const float> input, std::span<float> output) override {
    std::uint64_t frame = 0;
    {
      const std::lock_guard guard(record_->lock);
      frame = ++record_->frames;
    }
    if (frame == shape_.failing_frame) return std::unexpected(std::string("frame failed"));
    const std::size_t hop = shape_.hop;
    for (std::size_t c = 0; c < 2; ++c) {
      lines_[c].push(input.subspan(c * hop, hop));
      (void)lines_[c].pop(output.subspan(c * hop, hop));
      for (float& x : output.subspan(c * hop, hop)) x *= shape_.gain;
    }
    return {};
  }

 private:
  RuntimeShape shape_;
  std::shared_ptr<RuntimeRecord> record_;
  SampleQueue lines_[2];
};

inline DenoiseRuntimeMaker delay_runtime_maker(RuntimeShape shape, std::shared_ptr<RuntimeRecord> record) {
  return [shape, record](const DenoiseRuntimeParams& params) -> std::expected<DenoiseRuntimePtr, std::string> {
    {
      const std::lock_guard guard(record->lock);
      record->made.push_back(params);
    }
    return std::make_unique<DelayRuntime>(shape, record);
  };
}

}  // namespace corvalith::studio::testing
