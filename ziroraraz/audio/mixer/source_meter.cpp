/*
 * Copies a LevelReadout into separate atomics and builds one back from them, so the writer and the
 * readers never wait for each other.
 */
#include "ziroraraz/audio/mixer/source_meter.hpp"

namespace corvalith::ziroraraz {

void SharedReadout::store(const LevelReadout& r) {
  // The order here must match the slots load reads: peaks in 0 and 1, RMS in 2 and 3, input peaks
  // in 4 and 5, left before right.
  const float v[6] = {r.peak_left_db, r.peak_right_db, r.rms_left_db, r.rms_right_db, r.input_peak_left_db,
                      r.input_peak_right_db};
  for (std::size_t i = 0; i < 6; ++i) values_[i].store(v[i], std::memory_order_relaxed);
  gated_.store(r.gated, std::memory_order_relaxed);
  activity_.store(r.activity, std::memory_order_relaxed);
}

LevelReadout SharedReadout::load() const {
  LevelReadout r;
  r.peak_left_db = values_[0].load(std::memory_order_relaxed);
  r.peak_right_db = values_[1].load(std::memory_order_relaxed);
  r.rms_left_db = values_[2].load(std::memory_order_relaxed);
  r.rms_right_db = values_[3].load(std::memory_order_relaxed);
  r.input_peak_left_db = values_[4].load(std::memory_order_relaxed);
  r.input_peak_right_db = values_[5].load(std::memory_order_relaxed);
  r.gated = gated_.load(std::memory_order_relaxed);
  r.activity = activity_.load(std::memory_order_relaxed);
  return r;
}

}  // namespace corvalith::ziroraraz
