// The engine's running outputs and the mix that feeds them. The engine's audio
// threads make the mix; one thread ("corvalith-output-mix") takes each mixed block
// and hands every output the buses it records, then gives the block back to the mix.
// Outputs are found by the engine's output id.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ziroraraz/encode/engine_output.hpp"
#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

struct AudioThreads;

class OutputHub {
 public:
  OutputHub();
  OutputHub(const OutputHub&) = delete;
  OutputHub& operator=(const OutputHub&) = delete;
  // Stops the mix, then finishes every output still running.
  ~OutputHub();

  // Starts the hand-out thread over the engine's audio threads unless it runs already;
  // the audio threads outlive the hub.
  [[nodiscard]] std::expected<void, EngineError> ensure_mix(AudioThreads* audio);
  // `buses`: the mix bus of the main sound, then one per extra track.
  void add(OutputId id, std::shared_ptr<RunningOutput> output, std::vector<std::size_t> buses);
  [[nodiscard]] std::shared_ptr<RunningOutput> remove(OutputId id);
  [[nodiscard]] std::shared_ptr<RunningOutput> find(OutputId id) const;
  [[nodiscard]] std::vector<OutputId> ids() const;

 private:
  struct Entry {
    std::shared_ptr<RunningOutput> output;
    std::vector<std::size_t> buses;
  };
  void hand_out_mix();

  mutable std::mutex lock_;
  std::map<OutputId, Entry> outputs_;
  AudioThreads* audio_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread mix_thread_;
};

}  // namespace corvalith::ziroraraz
