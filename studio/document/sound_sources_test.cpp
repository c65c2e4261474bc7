/*
 * Runs one list through sound_source_names in which nearly every element fails a different test,
 * so a rule that stops working shows up as an extra name in the result.
 */
#include "studio/document/sound_sources.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

TEST(SoundSources, SourcesWithMixersThatMakeSoundOfTheirOwn) {
  const auto sources = parse(R"j([
    {"name":"Video","id":"ffmpeg_source","mixers":1},
    {"name":"Muted mixers","id":"ffmpeg_source","mixers":0},
    {"name":"No mixers","id":"ffmpeg_source"},
    {"name":"Float mixers","id":"ffmpeg_source","mixers":1.0},
    {"name":"Negative","id":"ffmpeg_source","mixers":-1},
    {"name":"Camera","id":"dshow_input","mixers":63},
    {"name":"Picture","id":"image_source","mixers":255},
    {"name":"Itself","id":"wasapi_input_capture","mixers":1},
    {"name":"Scene","id":"scene","mixers":1},
    {"name":"Unkinded","mixers":2},
    {"name":"Versioned","id":"image_source","versioned_id":"wasapi_output_capture","mixers":1},
    "not an object"])j");
  // Unkinded stays because an empty kind is in no table, and Versioned because its versioned_id,
  // not its picture-only id, decides the kind. The second call passes an object in place of an
  // array and gets no names.
  EXPECT_EQ(sound_source_names(sources, "Itself"), (std::vector<std::string>{"Video", "Unkinded", "Versioned"}));
  EXPECT_TRUE(sound_source_names(parse("{}"), "").empty());
}

}  // namespace
}  // namespace corvalith::studio
