/*
 * Hands the mixed sound blocks to the registered outputs on one thread and keeps the map that
 * finds them. The hand-out holds the lock while it walks the map, so add and remove can't change
 * the map in the middle of a block. Lookups return shared pointers, so an output can outlive its
 * entry.
 */
#include "ziroraraz/encode/output_hub.hpp"

#include <chrono>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"
#include "ziroraraz/audio/thread/audio_thread.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::encode"};
// A block is 21 ms of sound: a few ms between looks keeps the hand-out well ahead.
constexpr auto kMixPoll = std::chrono::milliseconds(4);

}  // namespace

OutputHub::OutputHub() = default;

OutputHub::~OutputHub() {
  // The thread is joined before audio_ is cleared, because hand_out_mix reads that pointer without
  // the lock.
  stop_.store(true);
  if (mix_thread_.joinable()) mix_thread_.join();
  audio_ = nullptr;
  std::map<OutputId, Entry> left;
  {
    std::lock_guard g(lock_);
    // Swapped out so that finish() runs without the lock held.
    left.swap(outputs_);
  }
  for (auto& [id, entry] : left) {
    if (auto ok = entry.output->finish(); !ok) {
      base::log_error(kTarget, "an output couldn't be finished at shutdown id={} error={}", id,
                      engine_error_text(ok.error()));
    }
  }
}

std::expected<void, EngineError> OutputHub::ensure_mix(AudioThreads* audio) {
  std::lock_guard g(lock_);
  if (audio_) return {};
  if (audio == nullptr) return std::unexpected(message_error("the engine runs without its sound mix"));
  // Set before the thread starts, because hand_out_mix uses it at once. The catch clears it again,
  // so a later call can retry.
  audio_ = audio;
  try {
    mix_thread_ = std::thread([this] {
      async::name_current_thread("corvalith-output-mix");
      hand_out_mix();
    });
  } catch (const std::system_error& e) {
    audio_ = nullptr;
    return std::unexpected(message_error(std::string("the outputs' sound thread didn't start (") + e.what() + ")"));
  }
  return {};
}

void OutputHub::hand_out_mix() {
  while (!stop_.load()) {
    auto block = audio_->blocks.try_recv();
    if (!block) {
      std::this_thread::sleep_for(kMixPoll);
      continue;
    }
    {
      std::lock_guard g(lock_);
      for (auto& [id, entry] : outputs_) {
        for (std::size_t track = 0; track < entry.buses.size(); ++track) {
          const auto bus = entry.buses[track];
          // A bus number beyond the block's buses is passed over, and that track gets nothing from
          // this block.
          if (bus < block->buses.size()) entry.output->offer_sound(track, block->buses[bus], block->start_ns);
        }
      }
    }
    // Back to the mix for reuse; a full return queue lets this one go here.
    (void)audio_->block_returns.try_send(std::move(*block));
  }
}

void OutputHub::add(OutputId id, std::shared_ptr<RunningOutput> output, std::vector<std::size_t> buses) {
  std::lock_guard g(lock_);
  // An id already present has its entry replaced, without finish() being called on the earlier
  // output.
  outputs_[id] = Entry{std::move(output), std::move(buses)};
}

std::shared_ptr<RunningOutput> OutputHub::remove(OutputId id) {
  std::lock_guard g(lock_);
  auto it = outputs_.find(id);
  if (it == outputs_.end()) return nullptr;
  auto out = std::move(it->second.output);
  outputs_.erase(it);
  return out;
}

std::shared_ptr<RunningOutput> OutputHub::find(OutputId id) const {
  std::lock_guard g(lock_);
  auto it = outputs_.find(id);
  return it == outputs_.end() ? nullptr : it->second.output;
}

std::vector<OutputId> OutputHub::ids() const {
  std::lock_guard g(lock_);
  std::vector<OutputId> out;
  for (const auto& [id, entry] : outputs_) out.push_back(id);
  return out;
}

}  // namespace corvalith::ziroraraz
