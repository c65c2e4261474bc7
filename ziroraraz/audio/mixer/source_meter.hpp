// A source's level meters as the interface reads them: written by the audio thread
// field by field, read without a lock (a torn set only shows as a momentary level).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "ziroraraz/audio/mixer/meters.hpp"

namespace corvalith::ziroraraz {

class SharedReadout {
 public:
  void store(const LevelReadout& r);
  [[nodiscard]] LevelReadout load() const;

 private:
  std::array<std::atomic<float>, 6> values_{};
  std::atomic<std::uint8_t> gated_{0};
  std::atomic<std::uint8_t> activity_{0};
};

struct SourceMeter {
  SharedReadout main_long;      // the newest 14 blocks
  SharedReadout main_short;     // the newest 2
  SharedReadout vertical_long;
  SharedReadout vertical_short;
  std::atomic<std::uint64_t> time{0};  // the pass that wrote it, engine ns
};

using SourceMeterRef = std::shared_ptr<SourceMeter>;

}  // namespace corvalith::ziroraraz
