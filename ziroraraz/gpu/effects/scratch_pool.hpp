// Render targets for effect passes, pooled by size so an effect chain allocates
// nothing frame after frame: at most 8 free targets of one size, 48 in all.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

class ScratchPool : public std::enable_shared_from_this<ScratchPool> {
 public:
  static constexpr std::size_t kMaxFree = 48;
  static constexpr std::size_t kMaxFreeOfOneSize = 8;

  explicit ScratchPool(bool off) : off_(off) {}
  [[nodiscard]] bool off() const { return off_; }

  // A target of the size; its content is whatever it last held.
  [[nodiscard]] std::shared_ptr<Target> take(Compositor& c, std::uint32_t width,
                                             std::uint32_t height);

  std::atomic<std::uint64_t> hits{0}, misses{0}, reuses{0};
  [[nodiscard]] std::size_t free_count();

 private:
  void give_back(Target* target);
  bool off_;
  std::mutex mutex_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::unique_ptr<Target>>> buckets_;
  std::size_t free_ = 0;
};

}  // namespace corvalith::ziroraraz
