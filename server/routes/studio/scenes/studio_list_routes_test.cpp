// The Studio's lists and its undo history over the real server: each route is
// one command without fields, its answer passed on as the Studio gave it.
#include "server/routes/studio/scenes/studio_list_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

namespace cmd = studio::command;

// One test walks the whole table, with the scripted host standing where the Studio would answer.
TEST_F(StudioRoutesTest, ListsAndHistoryAreOneCommandEach) {
  struct Case {
    std::string method, path, body;
    // Used twice: as the answer the host is scripted to give and as the body the route must
    // return, so any reshaping on the way shows as a difference.
    json::Value studio_says;
    // Tells which command type was sent. It is taken from a constructed StudioCommand, so
    // reordering the variant leaves the rows right.
    std::size_t command;  // the variant's index
  };
  const json::Value step{{"done", "Add scene Intro"}, {"undo", nullptr}, {"redo", "Add scene Intro"}};
  const Case cases[] = {
      {"GET", "/studio/engine/scenes", "", json::Value{{"current", "Main"}, {"scenes", json::Value::array()}},
       studio::StudioCommand(cmd::ScenesState{}).index()},
      {"GET", "/studio/engine/sources", "", json::Value::array(), studio::StudioCommand(cmd::ListSources{}).index()},
      {"GET", "/studio/engine/audio-care", "", json::Value{{"ducking", nullptr}, {"loudness_lufs", nullptr}},
       studio::StudioCommand(cmd::AudioCare{}).index()},
      {"GET", "/studio/engine/privacy", "",
       json::Value{{"hide_apps", json::Value::array()}, {"hide_notifications", true}, {"supported", true}},
       studio::StudioCommand(cmd::Privacy{}).index()},
      {"GET", "/studio/engine/history", "", json::Value{{"undo", json::Value::array()}, {"redo", json::Value::array()}},
       studio::StudioCommand(cmd::History{}).index()},
      {"POST", "/studio/engine/undo", "{}", step, studio::StudioCommand(cmd::Undo{}).index()},
      {"POST", "/studio/engine/redo", "not read", step, studio::StudioCommand(cmd::Redo{}).index()},
  };
  for (const auto& c : cases) {
    host_->script([&](StudioScript& script) {
      // Clears the previous row's command, so a route that sends nothing stops at the ASSERT_TRUE
      // below instead of being compared with an old one.
      script.last.reset();
      script.answer = c.studio_says;
    });
    const auto a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, 200) << c.path << " " << a.text;
    EXPECT_EQ(a.body, c.studio_says) << c.path;
    const auto sent = host_->seen().last;
    // Must come before the dereference; a failure here ends the test, so later rows don't run.
    ASSERT_TRUE(sent) << c.path;
    EXPECT_EQ(sent->index(), c.command) << c.path;
  }
}

}  // namespace
}  // namespace corvalith::server
