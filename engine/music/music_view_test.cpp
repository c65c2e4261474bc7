/*
 * Pins the music answer's exact JSON text, and how a level is written when it isn't a finite
 * number.
 */
#include "engine/music/music_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

TEST(MusicView, WritesEveryMemberAndALevelThatIsntFiniteAsNull) {
  MusicView view;
  // JSON has no way to write NaN or infinity, so null stands in for the number.
  view.now.level = std::numeric_limits<double>::quiet_NaN();
  view.song_problem = "The song file can't be read.";
  // Compared as text to fix the member order, and to show that unset texts appear as null rather
  // than being left out.
  EXPECT_EQ(json::value_to_text(music_view_to_json(view)),
            R"({"beat_problem":null,"config":{"beat_input":null,"file":null,"song":"off"},)"
            R"("now":{"artist":null,"level":null,"playing":false,"title":null},)"
            R"("song_problem":"The song file can't be read."})");
  view.now.level = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(music_now_playing_to_json(view.now).at("level").is_null());
  // An ordinary level must still come out as a number.
  view.now.level = 0.5;
  EXPECT_EQ(music_now_playing_to_json(view.now).at("level"), 0.5);
}

}  // namespace
}  // namespace corvalith::engine
