// The Stage: the Studio's holder of the open scene collection, on the window's
// thread. It keeps the collection as one JSON document in the OBS format with the
// Studio's own members, beside the running media engine, the temporary states that
// only the engine shows, the canvas, and the memory of the engine-side sources.
// Each field that an operation borrows sits in a borrow cell of its own; when more
// than one is held the order is engine, overrides, document.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/json/value.hpp"
#include "studio/document/borrow_cell.hpp"
#include "studio/document/source_index.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

class KindCatalogue;
struct StudioServices;
struct ApplyState;
struct EngineSyncState;

// The main canvas: a scene's picture is this size.
struct Canvas {
  std::uint32_t width = 1920;
  std::uint32_t height = 1080;
  std::uint32_t frame_rate = 30;
  friend bool operator==(const Canvas&, const Canvas&) = default;
};

// States the engine shows but the document never holds, so they are never saved.
struct TemporaryOverrides {
  std::map<std::pair<std::string, std::int64_t>, bool> item_visibility;  // (scene, item id) → visible
  std::map<std::pair<std::string, std::string>, bool> filter_states;     // (source, filter) → enabled
  [[nodiscard]] bool empty() const { return item_visibility.empty() && filter_states.empty(); }
};

// The statistics' last frame-rate reading: the engine's frame and late-frame
// counters when it was taken, and the rate answered then.
struct FrameRateSample {
  std::chrono::steady_clock::time_point at;
  std::uint64_t frames = 0;
  std::uint64_t lagged = 0;
  double fps = 0;
};

// How the Studio starts its own engine for the collection.
struct EngineStartSettings {
  std::uint32_t sample_rate = 48000;  // 44100 or 48000
  bool ntsc_rates = false;            // 24, 30 and 60 run at × 1000/1001
  std::optional<std::string> monitoring_device;  // none: the system's default output
  bool true_peak = false;
  bool low_latency_audio = false;
};

// What the Stage uses of its neighbours; every slot may stay empty.
struct StageServices {
  std::shared_ptr<const KindCatalogue> kinds;  // null: a catalogue that knows no kind
  std::shared_ptr<const StudioServices> studio;  // null: no feeder or worker starts
  EngineStartSettings engine;
};

struct Stage {
  explicit Stage(json::Value document, Canvas canvas = {}, StageServices services = {});
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  BorrowCell<std::shared_ptr<ziroraraz::MediaEngine>> engine;  // empty while no engine runs
  BorrowCell<json::Value> document;
  SourceIndex source_index;  // of `document`, kept by its look-ups
  std::uint64_t revision = 0;  // raised by every refresh; only grows
  BorrowCell<TemporaryOverrides> overrides;
  Canvas canvas;
  // While true an edit changes the document only; the edit that set it refreshes
  // once at its end.
  bool sync_paused = false;
  StageServices services;
  std::unique_ptr<EngineSyncState> engine_sync;  // what the bridge remembers between syncs
  std::unique_ptr<ApplyState> applied;           // the engine-side sources and workers
  std::optional<FrameRateSample> fps_sample;     // written while the engine cell is borrowed
  // After a failed start for the level meters, the meters don't start the engine
  // again before this instant.
  std::optional<std::chrono::steady_clock::time_point> meter_retry_at;

  [[nodiscard]] const KindCatalogue& kinds() const;
  [[nodiscard]] const StudioServices& studio() const;
};

}  // namespace corvalith::studio
