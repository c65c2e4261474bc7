// The mixer's lists are sent only when they change: a frame that changes nothing
// sends nothing, and the same sources in another order are no change.
#include <gtest/gtest.h>

#include "ziroraraz/engine/engine_shared.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/sound/audio_lists.hpp"

namespace corvalith::ziroraraz {
namespace {

SceneItem shows(SourceId id) {
  SceneItem item;
  item.source_id = id;
  return item;
}

TEST(AudioListPublishing, ListsAreSentOnlyWhenTheirSourcesChange) {
  EngineShared shared;
  std::vector<std::vector<SourceId>> sent;
  int others = 0;
  shared.send_audio = [&](AudioCommand c) {
    if (auto* p = std::get_if<audio_command::SetProgramSet>(&c)) {
      sent.push_back(*p->set);
    } else {
      ++others;
    }
  };
  auto& st = shared.state;
  st.scenes["Talk"] = {shows(7), shows(3)};
  st.on_air_scene = "Talk";
  sync_audio_lists(shared);
  sync_audio_lists(shared);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0], (std::vector<SourceId>{3, 7, kStingerSourceId}));
  EXPECT_EQ(others, 0) << "the vertical lists stay empty, as they started";
  st.scenes["Talk"] = {shows(3), shows(7)};
  sync_audio_lists(shared);
  EXPECT_EQ(sent.size(), 1U);
  st.scenes["Talk"].push_back(shows(9));
  sync_audio_lists(shared);
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[1], (std::vector<SourceId>{3, 7, 9, kStingerSourceId}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
