/*
 * Runs the camera switch on an engine without a Studio, so each call ends in an error and the kind
 * of error shows how far the request came. An invalid-input error means the name check stopped it;
 * the action code means it reached the host lookup.
 */
#include "engine/studio_host/studio_virtual_camera.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/studio_host/studio_name_check.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class StudioVirtualCamera : public testing::EngineTest {};

// Falls back to the whole error text, so a failed comparison shows what came instead.
std::string code_of(const EngineError& e) {
  if (const auto* a = e.as<EngineError::Action>()) return a->error.code;
  return to_text(e);
}

// No Studio is attached, so a name that passes the check reaches the slot and
// gets "studio_unavailable"; a bad one is refused first.
TEST_F(StudioVirtualCamera, TheSourceNameIsCheckedBeforeTheStudioIsAsked) {
  struct Case {
    std::optional<std::string> source;
    bool on;
    bool refused;
  };
  // The limit is tried on both sides, 100 and 101 letters, and the line break with the camera
  // turned off, because the name is checked then too.
  for (const auto& c : {Case{std::string(101, 'a'), true, true}, Case{std::string(), true, true},
                        Case{std::string(" Scene"), true, true}, Case{std::string("a\nb"), false, true},
                        Case{std::string(100, 'a'), true, false}, Case{std::nullopt, true, false},
                        Case{std::nullopt, false, false}}) {
    auto got = run(studio_set_virtual_camera(*engine_, c.on, c.source));
    ASSERT_FALSE(got);
    if (c.refused) {
      const auto* invalid = got.error().as<EngineError::Invalid>();
      ASSERT_NE(invalid, nullptr) << to_text(got.error());
      EXPECT_EQ(invalid->message, kStudioNameRule);
    } else {
      EXPECT_EQ(code_of(got.error()), "studio_unavailable");
    }
  }
}

}  // namespace
}  // namespace corvalith::engine
