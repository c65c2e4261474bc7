/*
 * Compares the whole result of audio_view_sources with a list written out by hand, so order,
 * names, kinds, holders and capture types are all checked at once.
 */
#include "studio/document/source_list.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

TEST(AudioViewSources, EachSourceWithTheScenesAndGroupsShowingIt) {
  const auto sources = parse(R"j([
    {"id":"scene","name":"Main","settings":{"items":[{"name":"Mic"},{"name":"Mic"},{"name":"G"},{"id":1}]}},
    {"id":"group","name":"G","settings":{"items":[{"name":"Cam"}]}},
    {"id":"wasapi_input_capture","name":"Mic"},
    {"id":"dshow_input","name":"Cam"},
    {"id":"screen_capture","name":"Screen","settings":{"type":2}},
    {"id":"screen_capture","name":"Text type","settings":{"type":"2"}},
    {"id":"window_capture","name":"Window","settings":{"type":2}},
    7])j");
  using E = SourceListEntry;
  // Mic has two items in Main, yet Main is named once. The capture type is read for screen_capture
  // alone: the number 2 is taken as it is, the text "2" falls back to 0, and window_capture has no
  // type even with the same setting.
  const std::vector<E> want = {
      {"Mic", "wasapi_input_capture", {"Main"}, std::nullopt},
      {"Cam", "dshow_input", {"G"}, std::nullopt},  // the group, not the scene holding it
      {"Screen", "screen_capture", {}, 2},
      {"Text type", "screen_capture", {}, 0},
      {"Window", "window_capture", {}, std::nullopt},
      {"", "", {"Main"}, std::nullopt},  // not an object: the scenes with an unnamed item
  };
  EXPECT_EQ(audio_view_sources(sources), want);
}

}  // namespace
}  // namespace corvalith::studio
