/*
 * Turns a user's effect text into a pipeline and remembers the outcome under that text. The text
 * passes the token checks, then the WGSL compiler, then pipeline creation inside an error scope; a
 * failure at any of these is logged and stored as a null pipeline. The check for incoming text
 * runs just the first two steps and leaves the cache alone.
 */
#include "ziroraraz/gpu/effects/shader_effect.hpp"

#include "ziroraraz/gpu/effects/shader_effect_cache.hpp"
#include "ziroraraz/gpu/shader_table.hpp"
#include "ziroraraz/gpu/wgsl/effect_compile.hpp"

namespace corvalith::ziroraraz {

namespace {

constexpr std::string_view kRefusedTokens[] = {"@group", "@binding", "@vertex", "@fragment",
                                               "@compute", "enable "};

// The search is by plain substring, so a refused token counts even inside a comment of the text.
std::expected<void, std::string> check_tokens(std::string_view text) {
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
  return {};
}

// Over for premultiplied colour: the result is source + destination * (1 - source alpha), for
// colour and alpha alike.
constexpr vk::BlendState kOver{{VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD},
                               {VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA, VK_BLEND_OP_ADD}};

// The caller must hold the cache's mutex. Entries leave in the order they were first stored, since
// a hit doesn't move a text back in the queue: storing a 65th text drops the oldest.
void store(Compositor::ShaderEffectCache& cache, const std::string& text, std::shared_ptr<vk::Pipeline> pipeline) {
  if (auto it = cache.entries.find(text); it != cache.entries.end()) {
    it->second = std::move(pipeline);
    return;
  }
  while (cache.entries.size() >= Compositor::ShaderEffectCache::kMaxEntries) {
    // With no key left to evict by, the loop could never end, so everything goes at once.
    if (cache.order.empty()) {
      cache.entries.clear();
      break;
    }
    cache.entries.erase(cache.order.front());
    cache.order.pop_front();
  }
  cache.order.push_back(text);
  cache.entries.emplace(text, std::move(pipeline));
}

}  // namespace

std::expected<void, std::string> check_shader_effect(std::string_view text) {
  if (auto bad = check_tokens(text); !bad) return bad;
  auto spirv = wgsl::compile_effect(text);
  if (!spirv) return std::unexpected(spirv.error());
  return {};
}

std::shared_ptr<vk::Pipeline> get_shader_effect_pipeline(Compositor& c, const std::string& text) {
  auto& cache = *c.shader_effects;
  // Held while compiling too, so threads that ask for one text at once compile it once.
  std::lock_guard lock(cache.mutex);
  // A null entry is a remembered failure, returned without compiling or logging again.
  if (auto it = cache.entries.find(text); it != cache.entries.end()) return it->second;
  auto checked = check_tokens(text);
  std::expected<std::vector<std::uint32_t>, std::string> spirv =
      checked ? wgsl::compile_effect(text) : std::unexpected(checked.error());
  if (!spirv) {
    base::log_warn(kComposeLog, "a shader effect was left out error={}", spirv.error());
    store(cache, text, nullptr);
    return nullptr;
  }
  auto& d = *c.device;
  d.push_error_scope();
  vk::PipelineDesc desc{c.effect_layout, shader_spirv("effects", "vs"), *spirv, kRaw, kOver};
  desc.label = "shader effect";
  auto pipeline = d.create_pipeline(desc);
  const std::optional<vk::GpuError> refused = d.pop_error_scope();
  if (refused || pipeline->pipeline == VK_NULL_HANDLE) {
    base::log_warn(kComposeLog, "the graphics card refused a shader effect: left out error={}",
                   refused ? refused->text : std::string("the pipeline wasn't made"));
    store(cache, text, nullptr);
    return nullptr;
  }
  store(cache, text, pipeline);
  return pipeline;
}

}  // namespace corvalith::ziroraraz
