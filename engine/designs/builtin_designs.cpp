#include "engine/designs/builtin_designs.hpp"

#include <utility>

namespace corvalith::engine {

std::shared_ptr<const std::vector<core::Design>> BuiltinDesigns::get() const {
  std::lock_guard lock(mutex_);
  return designs_;
}

void BuiltinDesigns::replace(std::vector<core::Design> designs) {
  auto next = std::make_shared<const std::vector<core::Design>>(std::move(designs));
  std::lock_guard lock(mutex_);
  designs_.swap(next);  // the old list is freed after the lock
}

}  // namespace corvalith::engine
