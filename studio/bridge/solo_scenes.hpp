// One source shown by itself: the engine draws scenes, not sources, so a source that
// isn't a scene gets an engine scene of its own holding only that source, fitted to
// the source's picture. Its name starts with U+0001, which no document name can hold.
// The scenes live in the engine only; after a rebuild of the engine's scenes they are
// pointed again at the source's current engine entry.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {

struct SoloScene {
  std::string name;  // the engine scene to show
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  friend bool operator==(const SoloScene&, const SoloScene&) = default;
};

[[nodiscard]] std::string solo_scene_name(std::string_view source);
// The source a solo scene's name stands for; none for any other name.
[[nodiscard]] std::optional<std::string> solo_scene_source(std::string_view scene);
// "Corvalith's own engine can't show "{}" on its own yet."
[[nodiscard]] std::string cant_show_alone(std::string_view source);

// A scene or group of the engine comes back as itself (a scene at the default size);
// a source is given its solo scene at its picture size, or the default size when no
// picture comes within 2 seconds. Waits on the caller's thread.
[[nodiscard]] std::expected<SoloScene, std::string> solo_scene_for(ziroraraz::MediaEngine& engine,
                                                                   std::string_view name, std::uint32_t default_width,
                                                                   std::uint32_t default_height);
// The source's engine entry once its picture's size is known, or once `wait` has
// passed; none for a name the engine doesn't have. Waits on the caller's thread.
[[nodiscard]] std::optional<ziroraraz::MediaEngine::SourceEntryInfo> entry_with_picture(ziroraraz::MediaEngine& engine,
                                                                                        const std::string& source,
                                                                                        std::chrono::milliseconds wait);
// `scene`, an engine scene holding only that source, fitted inside width x height.
void put_framing_scene(ziroraraz::MediaEngine& engine, const std::string& scene, ziroraraz::SourceId id,
                       std::uint32_t width, std::uint32_t height);

// Makes the solo scene when the engine lacks it and points it at the source's
// current engine id; nothing for a name the engine shows as a scene or group.
[[nodiscard]] std::expected<void, std::string> ensure_solo_scene(ziroraraz::MediaEngine& engine, std::string_view name);

}  // namespace corvalith::studio
