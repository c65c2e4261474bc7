#include "engine/updates/update_requests.hpp"

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/backup/backup_list.hpp"

namespace corvalith::engine {
namespace {

class UpdateRequests : public testing::EngineTest {
 protected:
  static std::string code_of(const EngineResult<std::string>& r) {
    if (r) return "accepted";
    const auto* record = r.error().as<EngineError::Record>();
    return record ? record->record.code : to_text(r.error());
  }
};

// An install is refused while nothing is offered or one is under way; an
// accepted one is marked at once, backs the data up, then wakes the installer.
TEST_F(UpdateRequests, AnInstallBacksTheDataUpBeforeTheInstallerIsWoken) {
  engine_->updates().update([](UpdateState& s) { s.can_install = true; });
  auto none = run(begin_update_install(*engine_));
  EXPECT_EQ(code_of(none), "no_update");
  EXPECT_EQ(none.error().as<EngineError::Record>()->record.kind, ErrorKind::NotFound);

  record_update_check(*engine_, AvailableUpdate{"9.0.0", {}, {}, {}});
  auto installing = run(begin_update_install(*engine_));
  ASSERT_TRUE(installing) << to_text(installing.error());
  EXPECT_EQ(*installing, "9.0.0");
  EXPECT_EQ(engine_->updates().state().phase, UpdatePhase::Downloading);
  run(engine_->updates().install_requested.wait());
  auto backups = store::list_backups(dir_.path());
  ASSERT_TRUE(backups && backups->size() == 1u);
  EXPECT_EQ((*backups)[0].reason, "update");
  EXPECT_EQ(code_of(run(begin_update_install(*engine_))), "update_busy");
}

// A check asked for is answered once the updater says it finished.
TEST_F(UpdateRequests, ACheckWaitsForTheUpdatersAnswer) {
  EXPECT_EQ(run(request_update_check(*engine_))->body.code, "no_updater");
  engine_->updates().update([](UpdateState& s) { s.can_install = true; });
  auto updater = [](EngineRef engine) -> async::Task<void> {
    co_await engine->updates().check_requested.wait();
    record_update_check(*engine, AvailableUpdate{"9.0.0", {}, {}, {}});
  };
  async::spawn(runtime_.executor(), "updater", updater(engine_));
  EXPECT_EQ(run(request_update_check(*engine_)), std::nullopt);
  EXPECT_EQ(engine_->updates().state().offer->latest, "9.0.0");
}

}  // namespace
}  // namespace corvalith::engine
