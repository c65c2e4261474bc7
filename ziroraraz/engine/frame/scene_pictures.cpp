// Still pictures of scenes that are not on air, and the warm-up before them: picture
// feeds filled from outside the engine are asked for a fresh picture and given a
// quarter of a second to deliver it.
#include <algorithm>
#include <chrono>
#include <thread>

#include "ziroraraz/engine/frame/draw_items.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr auto kWarmUpWait = std::chrono::milliseconds(250);
constexpr auto kWarmUpLook = std::chrono::milliseconds(2);


// With the lock held: the frame-fed sources among `ids` the program isn't showing get
// a picture request; their feeds come back for the wait.
std::vector<std::shared_ptr<ExternalFeed>> wake_sources(const EngineState& state, const std::set<SourceId>& ids) {
  std::set<SourceId> on_air;
  if (state.on_air_scene) on_air = scene_source_ids(state, *state.on_air_scene);
  std::vector<std::shared_ptr<ExternalFeed>> asked;
  for (auto id : ids) {
    if (on_air.contains(id)) continue;
    const auto it = state.sources.find(id);
    if (it == state.sources.end() || it->second.kind != SourceKind::ExternalPicture) continue;
    auto feed = std::dynamic_pointer_cast<ExternalFeed>(it->second.feed);
    if (feed && feed->request_picture()) asked.push_back(std::move(feed));
  }
  return asked;
}

void wait_for_pictures(const std::vector<std::shared_ptr<ExternalFeed>>& asked) {
  const auto until = std::chrono::steady_clock::now() + kWarmUpWait;
  while (std::ranges::any_of(asked, [](const auto& f) { return f->request_open(); }) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kWarmUpLook);
  }
}


}  // namespace

void MediaEngine::warm_scene(const std::string& scene) {
  std::vector<std::shared_ptr<ExternalFeed>> asked;
  {
    std::lock_guard guard(shared_->lock);
    asked = wake_sources(shared_->state, scene_source_ids(shared_->state, scene));
  }
  wait_for_pictures(asked);
}

void MediaEngine::warm_item(const std::string& scene, ItemId item) {
  std::vector<std::shared_ptr<ExternalFeed>> asked;
  {
    std::lock_guard guard(shared_->lock);
    const auto& st = shared_->state;
    const auto* found = find_item_path(st, scene, item);
    if (found == nullptr) return;
    std::set<SourceId> ids;
    if (found->scene) {
      ids = scene_source_ids(st, *found->scene);
    } else {
      ids.insert(found->source_id);
    }
    for (const auto& e : found->effects) {
      if (const auto* m = std::get_if<effects::MaskBlend>(&e)) ids.insert(m->picture);
      if (const auto* r = std::get_if<effects::RemoveBackground>(&e)) ids.insert(r->person_mask);
    }
    asked = wake_sources(st, ids);
  }
  wait_for_pictures(asked);
}

EngineResult<RgbaImage> MediaEngine::render_scene_picture(const std::string& scene, std::uint32_t compose_width,
                                                          std::uint32_t compose_height, std::uint32_t width,
                                                          std::uint32_t height) {
  compose_width = std::max(compose_width, 1U);
  compose_height = std::max(compose_height, 1U);
  width = std::max(width, 1U);
  height = std::max(height, 1U);
  DrawItem whole;
  {
    std::lock_guard guard(shared_->lock);
    auto& st = shared_->state;
    if (!st.scenes.contains(scene)) {
      return std::unexpected(message_error("there's no scene called \"" + scene + "\""));
    }
    for (auto id : scene_needed_sources(st, scene)) upload_pending_picture(*shared_, id);
    auto items = build_scene_draw_list(st, scene, shared_->clock->now_ns(), compose_width, compose_height, 0);
    whole.content = NestedScene{std::move(items), compose_width, compose_height};
  }
  // The composed scene covers the whole picture asked for.
  whole.placement.bounds_type = BoundsType::Stretch;
  whole.placement.bounds_width = static_cast<float>(width);
  whole.placement.bounds_height = static_cast<float>(height);
  return shared_->renderer->draw_rgba({whole}, width, height);
}

}  // namespace corvalith::ziroraraz
