/*
 * Checks how read_engine_graph resolves the preset name of a shader filter. A small document is
 * parsed into a JSON value and read twice against a default-built EngineShared with no known
 * specs. A resolved name shows up among the item's filters, an unresolved one in the graph's
 * notes.
 */
#include "ziroraraz/engine/apply/graph_apply.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/engine_shared.hpp"
#include "ziroraraz/gpu/effects/shader_presets.hpp"

namespace corvalith::ziroraraz {
namespace {

// A colour with one shader filter naming `preset`, shown in one scene.
json::Value collection_with_shader(std::string_view preset) {
  // The preset goes into the JSON text unescaped, so it must hold no quotes or backslashes.
  const std::string text = std::string(R"({"sources":[
    {"id":"color_source","name":"C","settings":{},
     "filters":[{"id":"corvalith_shader","name":"Look","settings":{"preset":")") +
                           std::string(preset) + R"("}}]},
    {"id":"scene","name":"S","settings":{"items":[{"name":"C","id":1}]}}]})";
  auto value = json::parse_value(text);
  EXPECT_TRUE(value) << text;
  // After a parse failure the test is already marked failed; the empty object lets it run on
  // without dereferencing the error.
  return value ? std::move(*value) : json::Value::object();
}

TEST(GraphReading, ReadyMadeShaderEffectsResolveAndUnknownOnesAreNoted) {
  EngineShared shared;
  const EngineGraph crt = read_engine_graph(shared, collection_with_shader("crt"), {});
  ASSERT_EQ(crt.scenes.size(), 1U);
  ASSERT_EQ(crt.scenes[0].items.size(), 1U);
  const auto& filters = crt.scenes[0].items[0].filters;
  ASSERT_EQ(filters.size(), 1U) << (crt.notes.empty() ? "" : crt.notes[0]);
  const auto* shader = std::get_if<effects::ShaderEffect>(&filters[0]);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(*shader->text, *find_shader_preset("crt"));

  // The lookup is case-sensitive: "Crt" misses crt and leaves a note.
  const EngineGraph unknown = read_engine_graph(shared, collection_with_shader("Crt"), {});
  ASSERT_EQ(unknown.notes.size(), 1U);
  EXPECT_NE(unknown.notes[0].find("there's no ready-made effect called Crt"), std::string::npos) << unknown.notes[0];
}

}  // namespace
}  // namespace corvalith::ziroraraz
