/*
 * Drives library calls through a fake attached Studio and checks what reaches the rest of the
 * engine: the go-live video profile and the wake-up of the obs-websocket event task. Each request
 * goes through the real validation, locking and spawned change task; only the Studio's answers are
 * made up.
 */
#include "engine/tasks/studio_library.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/async/first_of.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/settings_host.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace op = studio::shelf_op;

// A Studio whose profile "b" is 1280×720 at 60 frames a second; a switch makes
// its settings those of "b" unless it refuses.
class LibraryHost final : public testing::SettingsHost {
 public:
  // When set, every library request fails with this text, listings included.
  std::optional<std::string> library_refusal;

  // The kind is ignored, so a switch of either kind changes the held video settings. Operations
  // other than a listing or a switch succeed with null.
  studio::HostTask<json::Value> library_request(std::string /*kind*/, studio::ShelfOp request) override {
    if (library_refusal) co_return std::unexpected(*library_refusal);
    if (std::holds_alternative<op::List>(request)) {
      co_return json::Value{{"current", current}, {"list", json::Value::array()}};
    }
    if (const auto* to = std::get_if<op::Switch>(&request)) {
      current = to->id;
      held.width = 1280;
      held.height = 720;
      held.fps = 60;
      co_return json::Value{{"id", to->id}};
    }
    co_return json::Value();
  }

 private:
  std::string current = "a";
};

class StudioLibrary : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    set_studio_host(*engine_, host_);
  }

  // Whether something woke the obs-websocket event task since the last look.
  bool woken() {
    // Waiting uses up the wake-up, so a second look needs a new one. A negative answer takes the
    // full two seconds.
    auto waiting = async::with_timeout(engine_->obsws().wakeup().wait(), 2s);
    return run(std::move(waiting)).has_value();
  }

  std::shared_ptr<LibraryHost> host_ = std::make_shared<LibraryHost>();
};

TEST_F(StudioLibrary, AProfileSwitchCarriesTheNewVideoIntoTheGoLivePlans) {
  auto switched = run(studio_library_call(engine_, "profiles", op::Switch{"b"}));
  ASSERT_TRUE(switched) << to_text(switched.error());

  const auto profile = engine_->golive().video_profile.get();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->output_width, 1280U);
  EXPECT_EQ(profile->output_height, 720U);
  EXPECT_EQ(profile->fps, 60U);
  EXPECT_TRUE(woken());
}

TEST_F(StudioLibrary, TheStudiosRunningStreamKeepsTheProfileItStartedWith) {
  // With the outputs marked as running, the switch still succeeds but must not replace the stored
  // profile: it stays at 30 frames a second although the Studio now reports 60.
  engine_->golive().studio_outputs_on.store(true);
  golive::VideoProfile started;
  started.fps = 30;
  engine_->golive().video_profile.set(started);

  auto switched = run(studio_library_call(engine_, "profiles", op::Switch{"b"}));
  ASSERT_TRUE(switched) << to_text(switched.error());

  EXPECT_EQ(engine_->golive().video_profile.get(), started);
  engine_->golive().studio_outputs_on.store(false);
}

TEST_F(StudioLibrary, ARenameWakesTheEventTaskAndARefusalDoesNot) {
  // The fake's current entry is "a", so this rename takes the path for an entry in use.
  auto renamed = run(studio_library_call(engine_, "collections", op::Rename{"a", "Evening"}));
  ASSERT_TRUE(renamed) << to_text(renamed.error());
  EXPECT_TRUE(woken());

  host_->library_refusal = "That name is taken.";
  auto refused = run(studio_library_call(engine_, "profiles", op::Switch{"b"}));
  EXPECT_FALSE(refused);
  // Nothing has stored a profile yet: a rename doesn't, and the refused switch returns before that
  // step.
  EXPECT_FALSE(engine_->golive().video_profile.get());
  // The rename's wake-up was used up by the earlier look, so one seen here could come only from
  // the refused switch.
  EXPECT_FALSE(woken());
}

}  // namespace
}  // namespace corvalith::engine
