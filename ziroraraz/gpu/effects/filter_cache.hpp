// Filtered pictures reused while neither the source's picture nor its effects
// changed: a per-thread cache for one canvas frame, and a short-lived shared one
// (150 ms, 24 entries) across frames.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

struct FilterCacheEntry {
  std::vector<std::uint64_t> generations;
  std::uint64_t source = 0;
  std::uint32_t width = 0, height = 0;
  bool premultiplied = false;
  bool linear_light = false;
  std::vector<Effect> effects;
  ChainResult result;
  std::chrono::steady_clock::time_point last_use{};

  [[nodiscard]] bool same_key(const FilterCacheEntry& o) const;
};

inline constexpr std::size_t kSharedFiltersKept = 24;
inline constexpr auto kSharedFilterLife = std::chrono::milliseconds(150);

void clear_frame_filter_cache();
// The key of an item whose content is a source texture; nothing when a texture it
// reads is missing (then the chain runs uncached).
[[nodiscard]] std::optional<FilterCacheEntry> filter_cache_key(Compositor& c, const DrawItem& item);
[[nodiscard]] std::optional<ChainResult> filter_cache_lookup(Compositor& c, const FilterCacheEntry& key);
void filter_cache_insert(FilterCacheEntry entry);
// The shared cache's maintenance at a given moment (the frame's end).
void keep_filtered_pictures_at(Compositor& c, std::chrono::steady_clock::time_point now);

}  // namespace corvalith::ziroraraz
