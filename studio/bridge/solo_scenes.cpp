/*
 * Finds or builds an engine scene that shows one named source. Names the engine already draws
 * whole are used as they are; others get a scene whose name wraps the source's name, so either can
 * be worked out from the other without a table. solo_scene_for may wait for a picture and writes
 * the scene anew on each call. ensure_solo_scene doesn't wait, and leaves the framing of an
 * existing scene alone.
 */
#include "studio/bridge/solo_scenes.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

namespace {

// The literal is in two pieces because a hex escape takes in every hex digit after it: joined up,
// the C would become part of the escape.
constexpr std::string_view kSoloPrefix = "\x01"
                                         "Corvalith: ";
constexpr std::string_view kSoloSuffix = " on its own";
constexpr auto kPictureWait = std::chrono::seconds(2);
constexpr auto kPicturePoll = std::chrono::milliseconds(50);

bool is_engine_scene(ziroraraz::MediaEngine& engine, const std::string& name) {
  const auto scenes = engine.scene_names();
  return std::ranges::find(scenes, name) != scenes.end();
}

// A name the engine already draws as a scene or a group: none for a plain source.
std::optional<std::pair<std::uint32_t, std::uint32_t>> drawn_whole(ziroraraz::MediaEngine& engine,
                                                                   const std::string& name,
                                                                   std::uint32_t width, std::uint32_t height) {
  if (is_engine_scene(engine, name)) return std::pair{width, height};
  return engine.group_size_by_name(name);
}

void put_solo_scene(ziroraraz::MediaEngine& engine, const std::string& source, ziroraraz::SourceId id,
                    std::uint32_t width, std::uint32_t height) {
  put_framing_scene(engine, solo_scene_name(source), id, width, height);
}

// Raises a zero side to 1, so a 0 by 20 picture gets a 1 by 20 box instead of one without area.
std::uint32_t at_least_one(std::uint32_t side) { return std::max<std::uint32_t>(side, 1); }

}  // namespace

std::optional<ziroraraz::MediaEngine::SourceEntryInfo> entry_with_picture(ziroraraz::MediaEngine& engine,
                                                             const std::string& source,
                                                             std::chrono::milliseconds wait) {
  auto entry = engine.source_entry_by_name(source);
  const auto until = std::chrono::steady_clock::now() + wait;
  // The entry is fetched again on each round because the size is part of the result. A source that
  // goes away meanwhile ends the loop with none, and a wait of zero means a single look. The
  // steady clock keeps the limit unaffected by changes to the system time.
  while (entry && !entry->picture_size && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kPicturePoll);
    entry = engine.source_entry_by_name(source);
  }
  return entry;
}

void put_framing_scene(ziroraraz::MediaEngine& engine, const std::string& scene, ziroraraz::SourceId id,
                       std::uint32_t width, std::uint32_t height) {
  ziroraraz::SceneItem item;
  item.source_id = id;
  // The scene holds this one item, so a fixed id can't clash with another.
  item.item_id = 1;
  item.placement.bounds_type = ziroraraz::BoundsType::ScaleInner;
  item.placement.bounds_width = static_cast<float>(width);
  item.placement.bounds_height = static_cast<float>(height);
  engine.put_scene_items(scene, {std::move(item)});
}

std::string solo_scene_name(std::string_view source) {
  return std::string(kSoloPrefix) + std::string(source) + std::string(kSoloSuffix);
}

std::optional<std::string> solo_scene_source(std::string_view scene) {
  // Prefix and suffix can overlap in the space they share: a 22-character name may match both,
  // though together they take 12 + 11 = 23. The length check turns it away; otherwise the
  // subtraction below would wrap around. At exactly 23 the source is the empty name.
  if (!scene.starts_with(kSoloPrefix) || !scene.ends_with(kSoloSuffix) ||
      scene.size() < kSoloPrefix.size() + kSoloSuffix.size()) {
    return std::nullopt;
  }
  return std::string(scene.substr(kSoloPrefix.size(), scene.size() - kSoloPrefix.size() - kSoloSuffix.size()));
}

std::string cant_show_alone(std::string_view source) {
  return fmt::format("Corvalith's own engine can't show \"{}\" on its own yet.", source);
}

std::expected<SoloScene, std::string> solo_scene_for(ziroraraz::MediaEngine& engine, std::string_view name,
                                                     std::uint32_t default_width, std::uint32_t default_height) {
  const std::string source(name);
  // Asked before any waiting, so scenes and groups return at once and get no scene of their own.
  if (auto whole = drawn_whole(engine, source, default_width, default_height)) {
    return SoloScene{source, whole->first, whole->second};
  }
  const auto entry = entry_with_picture(engine, source, kPictureWait);
  if (!entry) return std::unexpected(cant_show_alone(source));
  // An entry still without a size after the wait isn't an error; it is framed at the default size.
  const auto size = entry->picture_size.value_or(std::pair{default_width, default_height});
  SoloScene solo{solo_scene_name(source), at_least_one(size.first), at_least_one(size.second)};
  put_solo_scene(engine, source, entry->id, solo.width, solo.height);
  return solo;
}

std::expected<void, std::string> ensure_solo_scene(ziroraraz::MediaEngine& engine, std::string_view name) {
  const std::string source(name);
  // Only whether a size comes back matters here, so the 1 by 1 is never used.
  if (drawn_whole(engine, source, 1, 1)) return {};
  const auto entry = engine.source_entry_by_name(source);
  if (!entry) return std::unexpected(cant_show_alone(source));
  auto items = engine.scene_items(solo_scene_name(source));
  if (!items) {
    // With no picture size known yet, the box takes the engine's own width and height.
    const auto size = entry->picture_size.value_or(std::pair{engine.params().width, engine.params().height});
    put_solo_scene(engine, source, entry->id, at_least_one(size.first), at_least_one(size.second));
    return {};
  }
  // Items that already point at the current id need no write to the engine.
  if (std::ranges::all_of(*items, [&](const auto& item) { return item.source_id == entry->id; })) return {};
  // Only the id changes: a scene framed at 40 by 20 keeps that box when its source is made anew.
  for (auto& item : *items) item.source_id = entry->id;
  engine.put_scene_items(solo_scene_name(source), std::move(*items));
  return {};
}

}  // namespace corvalith::studio
