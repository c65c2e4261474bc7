/*
 * Lends out render targets and gets them back through the deleter of the shared pointer it hands
 * out. A taken target leaves its bucket, so two takers never hold the same one, and releasing the
 * last reference files it under its own size again. The mutex guards the buckets and free_
 * together.
 */
#include "ziroraraz/gpu/effects/scratch_pool.hpp"

namespace corvalith::ziroraraz {

std::shared_ptr<Target> ScratchPool::take(Compositor& c, std::uint32_t width, std::uint32_t height) {
  if (off_) {
    misses.fetch_add(1);
    return std::make_shared<Target>(create_canvas_target(c, width, height));
  }
  std::unique_ptr<Target> t;
  {
    std::lock_guard lock(mutex_);
    auto it = buckets_.find({width, height});
    if (it != buckets_.end() && !it->second.empty()) {
      t = std::move(it->second.back());
      it->second.pop_back();
      --free_;
    }
  }
  if (t) {
    hits.fetch_add(1);
  } else {
    misses.fetch_add(1);
    t = std::make_unique<Target>(create_canvas_target(c, width, height));
  }
  // Held weakly, so a target that outlives the pool is simply deleted.
  std::weak_ptr<ScratchPool> pool = weak_from_this();
  return std::shared_ptr<Target>(t.release(), [pool](Target* p) {
    if (auto live = pool.lock()) {
      live->give_back(p);
    } else {
      delete p;
    }
  });
}

void ScratchPool::give_back(Target* target) {
  // Declared before the lock, so a target over either limit is destroyed after the mutex is
  // released.
  std::unique_ptr<Target> owned(target);
  std::lock_guard lock(mutex_);
  auto& bucket = buckets_[{target->width, target->height}];
  if (free_ < kMaxFree && bucket.size() < kMaxFreeOfOneSize) {
    bucket.push_back(std::move(owned));
    ++free_;
  }
}

std::size_t ScratchPool::free_count() {
  std::lock_guard lock(mutex_);
  return free_;
}

}  // namespace corvalith::ziroraraz
