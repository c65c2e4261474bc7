// The built-in designs the local server installs when it starts, replaced
// whole; readers take the list they found and search it without the lock.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "core/design/design.hpp"

namespace corvalith::engine {

class BuiltinDesigns {
 public:
  [[nodiscard]] std::shared_ptr<const std::vector<core::Design>> get() const;
  void replace(std::vector<core::Design> designs);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const std::vector<core::Design>> designs_ = std::make_shared<const std::vector<core::Design>>();
};

}  // namespace corvalith::engine
