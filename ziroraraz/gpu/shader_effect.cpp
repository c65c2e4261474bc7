/*
 * Checks the text of a shader effect and caches the outcome by that text. A refused text is cached
 * as a null pipeline, so its warning is logged when the entry is made and not on every lookup. The
 * cache's mutex is held through lookup, check and insertion.
 */
#include "ziroraraz/gpu/shader_effect.hpp"

#include "ziroraraz/gpu/shader_effect_cache.hpp"

namespace corvalith::ziroraraz {

namespace {
// Searched for anywhere in the text, comments included. The blank ending the last one lets a name
// like enabled pass.
constexpr std::string_view kRefusedTokens[] = {"@group", "@binding", "@vertex", "@fragment",
                                               "@compute", "enable "};
// What the run-time compile of a WGSL effect still lacks in this build.
constexpr std::string_view kNoTranslator = "this build can't compile WGSL effects yet";
}  // namespace

std::expected<void, std::string> check_shader_effect(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string("the shader is empty"));
  if (text.size() > kShaderEffectMaxBytes) {
    return std::unexpected("the shader is longer than " + std::to_string(kShaderEffectMaxBytes / 1024) + " KB");
  }
  for (std::string_view token : kRefusedTokens) {
    if (text.find(token) != std::string_view::npos) {
      return std::unexpected("a shader effect can't use " + std::string(token) +
                             ": write `fn effect(uv: vec2<f32>) -> vec4<f32>`");
    }
  }
  return std::unexpected(std::string(kNoTranslator));
}

std::shared_ptr<vk::Pipeline> get_shader_effect_pipeline(Compositor& c, const std::string& text) {
  auto& cache = *c.shader_effects;
  std::lock_guard lock(cache.mutex);
  // A hit may be null, and it doesn't renew the entry's place: the oldest inserted goes first.
  if (auto it = cache.entries.find(text); it != cache.entries.end()) return it->second;
  std::shared_ptr<vk::Pipeline> pipeline;
  if (auto checked = check_shader_effect(text); !checked) {
    base::log_warn(kComposeLog, "a shader effect was left out error={}", checked.error());
  }
  while (cache.entries.size() >= Compositor::ShaderEffectCache::kMaxEntries) {
    if (cache.order.empty()) {
      // With no order left to pick from, erasing one by one would never end.
      cache.entries.clear();
      break;
    }
    cache.entries.erase(cache.order.front());
    cache.order.pop_front();
  }
  cache.order.push_back(text);
  cache.entries.emplace(text, pipeline);
  return pipeline;
}

}  // namespace corvalith::ziroraraz
