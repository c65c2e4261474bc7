/*
 * Compares the JSON text of each state with an exact string, so a renamed tag or a stray field
 * fails.
 */
#include "engine/ffmpeg/ffmpeg_state.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

TEST(FfmpegState, EachStateWritesOnlyItsOwnMembers) {
  // The texts hold their keys in alphabetical order, so "percent" and "reason" come before the
  // "state" tag.
  const std::pair<FfmpegState, std::string_view> cases[] = {
      {ffmpeg_state::Ready{}, R"({"state":"ready"})"},
      {ffmpeg_state::Missing{}, R"({"state":"missing"})"},
      {ffmpeg_state::Downloading{0}, R"({"percent":0,"state":"downloading"})"},
      {ffmpeg_state::Failed{"no network"}, R"({"reason":"no network","state":"failed"})"},
      {ffmpeg_state::Unsupported{}, R"({"state":"unsupported"})"},
  };
  for (const auto& [state, text] : cases) EXPECT_EQ(json::value_to_text(ffmpeg_state_to_json(state)), text);
}

}  // namespace
}  // namespace corvalith::engine
