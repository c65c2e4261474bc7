// Tests only: a real media engine (on lavapipe without a card) showing a small
// collection, for the services that feed it or read from it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio::testing {

inline std::shared_ptr<ziroraraz::MediaEngine> engine_showing(std::string_view collection, std::uint32_t width,
                                                              std::uint32_t height, std::uint32_t fps = 30) {
  ziroraraz::EngineParams params;
  params.width = width;
  params.height = height;
  params.fps = fps;
  ziroraraz::VideoEncoderSettings video;
  video.width = width;
  video.height = height;
  video.fps_num = fps;
  auto started = ziroraraz::start_engine(params, video, {});
  if (!started) {
    ADD_FAILURE() << ziroraraz::to_text(started.error());
    return nullptr;
  }
  std::shared_ptr<ziroraraz::MediaEngine> engine = std::move(*started);
  auto doc = json::parse_value(collection);
  if (!doc) {
    ADD_FAILURE() << "bad test collection";
    return nullptr;
  }
  (void)engine->apply_engine_graph(*doc);
  return engine;
}

}  // namespace corvalith::studio::testing
