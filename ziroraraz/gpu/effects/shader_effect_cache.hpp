// The cache of compiled user shader effects, keyed by the whole text.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

struct Compositor::ShaderEffectCache {
  static constexpr std::size_t kMaxEntries = 64;
  std::mutex mutex;
  // The key is the text itself, so two texts never share an entry.
  std::unordered_map<std::string, std::shared_ptr<vk::Pipeline>> entries;
  std::deque<std::string> order;
};

// The pipeline of a user's effect, or nothing when it was left out.
[[nodiscard]] std::shared_ptr<vk::Pipeline> get_shader_effect_pipeline(Compositor& c,
                                                                      const std::string& text);

}  // namespace corvalith::ziroraraz
