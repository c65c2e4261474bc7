/*
 * Keeps one list of plug-in shader effects behind a reader-writer lock, so lookups can run side by
 * side while a replacement has the list to itself. A reference is stripped of its prefix and then
 * looked up by id.
 */
#include "ziroraraz/engine/apply/plugin_effects.hpp"

#include <mutex>
#include <shared_mutex>

namespace corvalith::ziroraraz {
namespace {

struct EffectList {
  std::shared_mutex lock;
  std::vector<PluginEffect> effects;
};

EffectList& list() {
  static EffectList l;
  return l;
}

}  // namespace

void set_plugin_effects(std::vector<PluginEffect> effects) {
  std::unique_lock guard(list().lock);
  list().effects = std::move(effects);
}

// Returns a copy, so the caller reads it without holding the lock.
std::vector<PluginEffect> list_plugin_effects() {
  std::shared_lock guard(list().lock);
  return list().effects;
}

std::optional<std::string> plugin_effect_source(std::string_view id) {
  std::shared_lock guard(list().lock);
  for (const auto& e : list().effects) {
    // An entry with null text is passed over and the search goes on.
    if (e.id == id && e.text) return *e.text;
  }
  return std::nullopt;
}

std::optional<std::string> find_plugin_effect(std::string_view reference) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!reference.starts_with(kPrefix)) return std::nullopt;
  return plugin_effect_source(reference.substr(kPrefix.size()));
}

}  // namespace corvalith::ziroraraz
