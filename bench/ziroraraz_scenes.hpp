// Benchmark scenes of the media engine: the OBS baseline harness's scene
// collections rebuilt as documents (a colour background, 960x540 pictures in a 2x2
// grid, a title), with pictures and the title drawn by the benchmark itself, since
// picture decoding and text drawing are another part of the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/engine/engine_shared.hpp"

namespace bench {

inline std::string obs_item(int id, const std::string& name, int x, int y, int bw, int bh) {
  return fmt::format(
      R"({{"name":"{}","id":{},"visible":true,"pos":{{"x":{},"y":{}}},"scale":{{"x":1.0,"y":1.0}},"rot":0.0,)"
      R"("align":5,"bounds_type":{},"bounds_align":0,"bounds":{{"x":{},"y":{}}},"scale_filter":"disable"}})",
      name, id, x, y, bw != 0 ? 2 : 0, bw, bh);
}

// "one", "grid4", "grid8", "filter"; a second scene "Alt" (the background alone)
// is there for transitions.
inline std::string obs_scene_collection(const std::string& variant) {
  std::vector<std::string> sources;
  std::vector<std::string> items;
  sources.push_back(R"({"id":"color_source_v3","name":"Background","settings":{"color":4281343984,"width":1920,"height":1080}})");
  items.push_back(obs_item(1, "Background", 0, 0, 0, 0));
  const int n = variant == "one" ? 1 : variant == "grid8" ? 8 : 4;
  const std::string filters = variant == "filter"
                                  ? R"([{"id":"crop_filter","name":"Crop","settings":{"relative":true,"left":96,"right":96,"top":54,"bottom":54}}])"
                                  : "[]";
  const int cells[4][2] = {{0, 0}, {960, 0}, {0, 540}, {960, 540}};
  for (int k = 0; k < n; ++k) {
    const auto name = fmt::format("Picture {}", k + 1);
    sources.push_back(fmt::format(R"({{"id":"image_source","name":"{}","settings":{{"file":"pic{}.png"}},"filters":{}}})",
                                  name, k + 1, filters));
    if (variant == "one") {
      items.push_back(obs_item(k + 2, name, 0, 0, 1920, 1080));
    } else if (k < 4) {
      items.push_back(obs_item(k + 2, name, cells[k][0], cells[k][1], 960, 540));
    } else {
      items.push_back(obs_item(k + 2, name, cells[k - 4][0] + 240, cells[k - 4][1] + 135, 480, 270));
    }
  }
  if (variant != "one") {
    sources.push_back(R"({"id":"text_ft2_source_v2","name":"Title","settings":{"text":"baseline"}})");
    items.push_back(obs_item(n + 2, "Title", 60, 60, 0, 0));
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + v[i];
    return out;
  };
  return fmt::format(
      R"({{"current_program_scene":"Scene","sources":[{},{{"id":"scene","name":"Scene","settings":{{"items":[{}]}}}},)"
      R"({{"id":"scene","name":"Alt","settings":{{"items":[{}]}}}}]}})",
      join(sources), join(items), obs_item(1, "Background", 0, 0, 0, 0));
}

// Eight distinct patterns at 960x540, like the harness's pictures; the title as a
// 800x80 white band.
inline corvalith::ziroraraz::EngineResult<corvalith::ziroraraz::RgbaPicture> bench_picture(
    const corvalith::ziroraraz::SourceSpec& spec) {
  using namespace corvalith::ziroraraz;
  const bool text = std::holds_alternative<spec::Text>(spec);
  const std::uint32_t w = text ? 800 : 960;
  const std::uint32_t h = text ? 80 : 540;
  int k = 0;
  if (const auto* img = std::get_if<spec::Image>(&spec)) k = img->path.string()[3] - '1';
  const std::uint8_t base[8][3] = {{220, 40, 40},  {40, 190, 60},  {40, 80, 220},  {230, 200, 30},
                                   {200, 60, 200}, {30, 200, 200}, {240, 130, 20}, {150, 150, 150}};
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(w) * h * 4);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      auto* p = bytes->data() + (static_cast<std::size_t>(y) * w + x) * 4;
      const bool dark = text ? false : (((x / 60) + (y / 60)) % 2 == 1);
      for (int c = 0; c < 3; ++c) p[c] = text ? 255 : static_cast<std::uint8_t>(dark ? base[k % 8][c] / 3 : base[k % 8][c]);
      p[3] = 255;
    }
  }
  return RgbaPicture{std::move(bytes), w, h};
}

inline corvalith::ziroraraz::EngineServices bench_services() {
  corvalith::ziroraraz::EngineServices s;
  s.decode_picture_file = bench_picture;
  s.render_text = bench_picture;
  return s;
}

inline corvalith::json::Value parse(const std::string& text) { return *corvalith::json::parse_value(text); }

}  // namespace bench
