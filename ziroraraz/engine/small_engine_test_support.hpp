// Tests only: a media engine on a small canvas (64×36) with the services the
// test gives it, and the scene collection it starts with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz::testing {

// Null, with the test failed, when the engine does not start or the collection
// (when there is one) does not parse or apply.
inline std::unique_ptr<MediaEngine> start_small_engine(EngineServices services, std::string_view collection = {}) {
  EngineParams params;
  params.width = 64;
  params.height = 36;
  auto started = start_engine(params, {}, {}, std::move(services));
  if (!started) {
    ADD_FAILURE() << engine_error_text(started.error());
    return nullptr;
  }
  if (collection.empty()) return std::move(*started);
  auto document = json::parse_value(collection);
  if (!document) {
    ADD_FAILURE() << "the scene collection doesn't parse";
    return nullptr;
  }
  if (const auto problems = (*started)->apply_engine_graph(*document); !problems.empty()) {
    ADD_FAILURE() << "the scene collection doesn't apply: " << problems.front();
    return nullptr;
  }
  return std::move(*started);
}

}  // namespace corvalith::ziroraraz::testing
