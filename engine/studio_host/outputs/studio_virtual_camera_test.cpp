/*
 * Checks what can hold up a camera switch before it reaches the Studio: a bad source name and a
 * running benchmark. The first test tells how far a request came by the kind of error it gets; the
 * second attaches a host that counts the requests reaching it.
 */
#include "engine/studio_host/outputs/studio_virtual_camera.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/studio_name_check.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class StudioVirtualCamera : public testing::EngineTest {};

// Falls back to the whole text for other kinds of error, so a failed comparison shows what came
// instead.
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
  // 101 characters are refused and 100 pass; an empty name is refused, while no name at all is
  // fine. The row with the line break has on false, which shows that the name is checked for
  // turning off too.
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

// Answers the switch without any camera behind it. The count in asked tells a request that was
// refused earlier from one that reached the host.
class CameraHost final : public studio::StudioHost {
 public:
  std::string debug_form() const override { return "CameraHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  std::optional<studio::HostOutputStats> output_stats() const override { return std::nullopt; }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<json::Value> set_virtual_camera(bool on, std::optional<std::string> /*source*/) override {
    ++asked;
    co_return on ? json::Value{{"active", true}, {"every_app", false}} : json::Value{{"active", false}};
  }
  int asked = 0;
};

// Only turning the camera on starts an output, so only that waits for the benchmark.
TEST_F(StudioVirtualCamera, ABenchmarkHoldsUpTurningOnOnly) {
  auto host = std::make_shared<CameraHost>();
  set_studio_host(*engine_, host);
  // Writes the running state straight into the record, so no real benchmark is needed.
  engine_->studio().auto_config().update([](AutoConfigRecord& r) { r.state = BenchmarkRunning{.job_id = "bench-1"}; });

  auto on = run(studio_set_virtual_camera(*engine_, true, std::nullopt));
  ASSERT_FALSE(on);
  const auto* record = on.error().as<EngineError::Record>();
  ASSERT_NE(record, nullptr) << to_text(on.error());
  EXPECT_EQ(record->record.code, "benchmark_running");
  // The refusal has to come from the engine, before the host hears of the request.
  EXPECT_EQ(host->asked, 0);

  auto off = run(studio_set_virtual_camera(*engine_, false, std::nullopt));
  ASSERT_TRUE(off) << to_text(off.error());
  EXPECT_EQ(*off, (json::Value{{"active", false}}));

  // Clears the running state, after which the same request that was refused above must go through.
  engine_->studio().auto_config().update([](AutoConfigRecord& r) { r.state = std::monostate{}; });
  auto again = run(studio_set_virtual_camera(*engine_, true, std::nullopt));
  ASSERT_TRUE(again) << to_text(again.error());
  EXPECT_EQ((*again)["active"], json::Value(true));
  // Two: turning off during the benchmark and turning on after it.
  EXPECT_EQ(host->asked, 2);
}

}  // namespace
}  // namespace corvalith::engine
