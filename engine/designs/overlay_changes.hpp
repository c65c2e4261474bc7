// The page's changes to overlays: make one (from a preset, at a size of its
// own or as a copy of another), read it, edit it, delete it and give it a new
// page address. An edit and the two ends of an address tell the overlay's
// open pages ("engine/designs/overlay_pages.hpp"); making and reading tell
// nobody.
//
//   auto edited = co_await update_overlay(engine, id, std::move(edit));   // EngineResult<core::Overlay>
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "core/design/overlay.hpp"
#include "core/design/overlay_presets.hpp"
#include "engine/error.hpp"

namespace corvalith::store {
class Database;
}

namespace corvalith::engine {

class Engine;

// What a new overlay is made from: a copy of another (the preset then plays
// no part), else the preset, at 1920 × 1080 or the size given.
struct NewOverlay {
  std::string name;
  std::optional<core::OverlayPreset> preset;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<std::string> copy_from_id;
};
CORVALITH_JSON_RECORD(NewOverlay);

// What an edit may change; the id, token and design link stay.
struct OverlayEdit {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<core::Widget> widgets;
};
CORVALITH_JSON_RECORD(OverlayEdit);

// A missing overlay is the store's not-found error.
[[nodiscard]] async::Task<EngineResult<core::Overlay>> load_overlay(std::shared_ptr<store::Database> db, std::string id);
// None for a token no overlay has.
[[nodiscard]] async::Task<EngineResult<std::optional<core::Overlay>>> overlay_by_token(std::shared_ptr<store::Database> db,
                                                                                     std::string token);

// A size given by halves, or out of the canvas bounds, is refused before
// anything is read; so is a copy of an overlay that doesn't exist.
[[nodiscard]] async::Task<EngineResult<core::Overlay>> create_overlay(std::shared_ptr<store::Database> db,
                                                                      NewOverlay request);
// Checked, then held against the overlay as stored now: a built-in design's
// mark stays on what is made from it, and the design is followed only while
// the size and widgets are unchanged. The stored overlay's pages get "config".
[[nodiscard]] async::Task<EngineResult<core::Overlay>> update_overlay(Engine& engine, std::string id, OverlayEdit edit);
// The overlay's open pages get "revoked".
[[nodiscard]] async::Task<EngineResult<void>> delete_overlay(Engine& engine, std::string id);
// A new token: pages on the old address get "revoked" and it stops working.
[[nodiscard]] async::Task<EngineResult<core::Overlay>> rotate_overlay_url(Engine& engine, std::string id);

}  // namespace corvalith::engine
