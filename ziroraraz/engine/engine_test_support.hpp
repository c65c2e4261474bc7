// Test helpers for the engine (tests only): a clock moved by hand and a renderer
// that keeps what it was given instead of drawing on a card.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "ziroraraz/engine/engine_renderer.hpp"
#include "ziroraraz/testing/manual_clock.hpp"

namespace corvalith::ziroraraz::testing {

class TestCanvas final : public PendingCanvas {
 public:
  explicit TestCanvas(Nv12Frame f) : frame_(std::move(f)) {}
  bool finished() const override { return true; }
  EngineResult<Nv12Frame> wait() override { return frame_; }

 private:
  Nv12Frame frame_;
};

// Composes a canvas into an NV12 frame whose first luma byte is the number of
// items drawn, and the second the number of items of the second scene while a
// transition runs.
class TestRenderer final : public EngineRenderer {
 public:
  std::expected<void, EngineError> upload(SourceId source, const SourcePicture& picture) override {
    std::lock_guard lock(mutex);
    uploads[source]++;
    last_upload_width[source] = std::visit([](const auto& p) { return p.width; }, picture);
    return {};
  }
  void forget(SourceId source) override {
    std::lock_guard lock(mutex);
    forgotten.push_back(source);
  }
  EngineResult<std::unique_ptr<PendingCanvas>> compose(const std::vector<DrawItem>& items, std::uint32_t w,
                                                       std::uint32_t h) override {
    if (fail_compose) return std::unexpected(engine_errors::ReadBack{"test"});
    composed++;
    return std::make_unique<TestCanvas>(frame(w, h, items.size(), 0));
  }
  EngineResult<std::unique_ptr<PendingCanvas>> compose_transition(const TransitionFrame& f) override {
    composed++;
    last_progress = f.progress;
    return std::make_unique<TestCanvas>(frame(f.width, f.height, f.scene_a.size(), f.scene_b.size()));
  }
  EngineResult<RgbaImage> draw_rgba(const std::vector<DrawItem>& items, std::uint32_t w, std::uint32_t h) override {
    last_items = items;
    return RgbaImage{std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, static_cast<std::uint8_t>(items.size())), w, h};
  }
  EngineResult<RgbaImage> draw_transition_rgba(const TransitionFrame& f) override {
    last_progress = f.progress;
    return RgbaImage{std::vector<std::uint8_t>(4, 0), 1, 1};
  }
  std::uint32_t max_texture_side() const override { return 16384; }

  static Nv12Frame frame(std::uint32_t w, std::uint32_t h, std::size_t a, std::size_t b) {
    Nv12Frame f;
    f.width = w;
    f.height = h;
    f.y.assign(static_cast<std::size_t>(w) * h, 0);
    f.uv.assign(static_cast<std::size_t>(w) * h / 2, 128);
    f.y[0] = static_cast<std::uint8_t>(a);
    f.y[1] = static_cast<std::uint8_t>(b);
    return f;
  }

  std::mutex mutex;
  std::map<SourceId, int> uploads;
  std::map<SourceId, std::uint32_t> last_upload_width;
  std::vector<SourceId> forgotten;
  std::atomic<int> composed{0};
  std::vector<DrawItem> last_items;
  float last_progress = -1;
  bool fail_compose = false;
};

}  // namespace corvalith::ziroraraz::testing
