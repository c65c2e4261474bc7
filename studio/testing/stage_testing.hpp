// Tests only: a Stage made from a collection written as JSON text, the text of its
// document (members sorted, as the Studio writes them), and the files the tests keep
// in the source tree (the collection OBS Studio 29 wrote, the peer that runs OBS).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "studio/document/stage.hpp"

namespace corvalith::studio::testing {

inline json::Value parse(std::string_view text) {
  auto v = json::parse_value(text);
  if (!v) {
    ADD_FAILURE() << "bad test JSON: " << json::to_text(v.error()) << "\n" << text;
    return {};
  }
  return std::move(*v);
}

inline std::string text_of(const json::Value& v) { return json::value_to_text(v); }

inline std::unique_ptr<Stage> stage_of(std::string_view collection, Canvas canvas = {}, StageServices services = {}) {
  return std::make_unique<Stage>(parse(collection), canvas, std::move(services));
}

// The source tree, as the test run names it.
inline std::string source_root() {
  const char* r = std::getenv("CORVALITH_SOURCE_DIR");
  return r != nullptr ? r : ".";
}

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string obs_fixture_text() { return file_text(source_root() + "/studio/testing/obs29_collection.json"); }

inline json::Value document_of(Stage& stage) {
  auto doc = stage.document.read();
  return doc ? **doc : json::Value();
}

}  // namespace corvalith::studio::testing
