/*
 * Remembers the results of effect chains so that an equal key gets its picture back without
 * filtering again. A lookup tries the calling thread's list first, which needs no lock, then the
 * compositor's shared list under filter_mutex. Inserts go to the thread's list, and the frame-end
 * step copies them from there into the shared list, so it has to run on the same thread and before
 * that list is cleared.
 */
#include "ziroraraz/gpu/effects/filter_cache.hpp"

#include "ziroraraz/gpu/effects/scratch_pool.hpp"

namespace corvalith::ziroraraz {

namespace {
thread_local std::vector<FilterCacheEntry> tls_frame_filters;

// Entries with either of these effects stay in the thread's list and are not copied to the shared
// one.
bool changes_with_time(const std::vector<Effect>& effects) {
  for (const Effect& e : effects) {
    if (std::holds_alternative<effects::Scroll>(e) || std::holds_alternative<effects::ShaderEffect>(e)) {
      return true;
    }
  }
  return false;
}
}  // namespace

// Leaves out result and last_use, so a bare key can be matched against a stored entry.
bool FilterCacheEntry::same_key(const FilterCacheEntry& o) const {
  return generations == o.generations && source == o.source && width == o.width &&
         height == o.height && premultiplied == o.premultiplied && linear_light == o.linear_light &&
         effects == o.effects;
}

void clear_frame_filter_cache() { tls_frame_filters.clear(); }

std::optional<FilterCacheEntry> filter_cache_key(Compositor& c, const DrawItem& item) {
  const auto* tex = std::get_if<Texture>(&item.content);
  if (tex == nullptr || !in_frame_scope() || c.scratch->off()) return std::nullopt;
  FilterCacheEntry key;
  key.source = tex->source;
  key.width = tex->width;
  key.height = tex->height;
  key.premultiplied = tex->premultiplied;
  key.linear_light = item.linear_light;
  key.effects = item.effects;
  // Held over the generation reads below, since gen looks into c.textures.
  std::lock_guard lock(c.texture_mutex);
  auto gen = [&](std::uint64_t k) -> std::optional<std::uint64_t> {
    auto it = c.textures.find(k);
    if (it == c.textures.end()) return std::nullopt;
    return it->second.generation;
  };
  auto g = gen(tex->source);
  if (!g) return std::nullopt;
  key.generations.push_back(*g);
  // A mask's generation joins the key too: source generation 7 and mask generation 3 give {7, 3},
  // and once the mask moves to 4 the old entry no longer matches.
  for (const Effect& e : item.effects) {
    std::optional<std::uint64_t> read;
    if (const auto* m = std::get_if<effects::MaskBlend>(&e)) read = m->picture;
    if (const auto* r = std::get_if<effects::RemoveBackground>(&e)) read = r->person_mask;
    if (!read) continue;
    auto rg = gen(*read);
    if (!rg) return std::nullopt;
    key.generations.push_back(*rg);
  }
  return key;
}

std::optional<ChainResult> filter_cache_lookup(Compositor& c, const FilterCacheEntry& key) {
  for (const auto& e : tls_frame_filters) {
    if (e.same_key(key)) return e.result;
  }
  std::lock_guard lock(c.filter_mutex);
  for (auto& e : c.shared_filters) {
    if (e->same_key(key)) {
      e->last_use = std::chrono::steady_clock::now();
      c.scratch->reuses.fetch_add(1);
      // The copy lets later lookups on this thread match without the lock.
      tls_frame_filters.push_back(*e);
      return e->result;
    }
  }
  return std::nullopt;
}

void filter_cache_insert(FilterCacheEntry entry) { tls_frame_filters.push_back(std::move(entry)); }

void keep_filtered_pictures_at(Compositor& c, std::chrono::steady_clock::time_point now) {
  std::vector<std::shared_ptr<FilterCacheEntry>> dropped;
  {
    std::lock_guard lock(c.filter_mutex);
    for (const auto& e : tls_frame_filters) {
      if (changes_with_time(e.effects)) continue;
      bool known = false;
      for (const auto& s : c.shared_filters) known = known || s->same_key(e);
      if (!known) {
        auto copy = std::make_shared<FilterCacheEntry>(e);
        copy->last_use = now;
        c.shared_filters.push_back(std::move(copy));
      }
    }
    auto& v = c.shared_filters;
    for (auto it = v.begin(); it != v.end();) {
      // Another thread's lookup may have stamped last_use after now was taken, which counts as age
      // zero. An age of exactly 150 ms is kept.
      const auto age = now > (*it)->last_use ? now - (*it)->last_use : std::chrono::nanoseconds(0);
      if (age > kSharedFilterLife) {
        dropped.push_back(std::move(*it));
        it = v.erase(it);
      } else {
        ++it;
      }
    }
    // One entry goes per pass: with 26 left, the two least recently used are dropped.
    while (v.size() > kSharedFiltersKept) {
      auto oldest = v.begin();
      for (auto it = v.begin(); it != v.end(); ++it) {
        if ((*it)->last_use < (*oldest)->last_use) oldest = it;
      }
      dropped.push_back(std::move(*oldest));
      v.erase(oldest);
    }
  }
  // The dropped pictures go back to their pool here, outside the lock.
}

void keep_filtered_pictures(Compositor& c) { keep_filtered_pictures_at(c, std::chrono::steady_clock::now()); }

}  // namespace corvalith::ziroraraz
