#include "apps/desktop/system/studio_keys.hpp"

#include <gtest/gtest.h>

#include "engine/golive/golive_state.hpp"
#include "engine/golive/ingest_address.hpp"
#include "engine/testing/manual_clock.hpp"
#include "show/testing/show_testing.hpp"
#include "store/secrets/secret_store.hpp"

namespace corvalith::desktop {
namespace {

TEST(StudioKeyTable, OnlyTheBuiltActionsTakeTheirChords) {
  const std::map<std::string, std::string> hotkeys{
      {"end_stream", "Ctrl+F9"},
      {"go_live", "CmdOrCtrl+Shift+L|Ctrl+F9|Nope+Nope"},
      {"record", "Ctrl+R"},  // not run by this version: its key stays free
  };
  const auto table = studio_key_table(hotkeys);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at(*parse_accelerator("Ctrl+Shift+L")), std::vector<std::string>{"go_live"});
  EXPECT_EQ(table.at(*parse_accelerator("Ctrl+F9")), (std::vector<std::string>{"end_stream", "go_live"}));
}

class StudioKeys : public show::testing::ShowFixture {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<engine::testing::ManualClock>();
    ShowFixture::SetUp();
    host_ = attach(show::testing::kShowCollection);
    engine_->golive().ingest_address.set(std::string("rtmp://127.0.0.1:1935/live"));
    ASSERT_TRUE(engine_->secrets().set(engine::kIngestKeyEntry, "sk_main").has_value());
    core::ShowConfig bare;
    bare.discord = false;
    bare.alerts_on = false;
    bare.bot_on = false;
    configure(bare);
  }
  // Runs the queue's presses in order, to its close.
  void drain(std::vector<StudioKeyPress> presses) {
    auto queue = std::make_shared<StudioKeyQueue>();
    for (auto& p : presses) queue->push(std::move(p));
    queue->close();
    run(run_studio_key_queue(queue, epoch_, engine_));
  }
  std::shared_ptr<std::atomic<std::uint64_t>> epoch_ = std::make_shared<std::atomic<std::uint64_t>>(3);
  std::shared_ptr<show::testing::StageHost> host_;
};

TEST_F(StudioKeys, TheShowKeysRunInOrderAndStalePressesAreDropped) {
  drain({{"go_live", 2, true}, {"go_live", 3, false}});  // an older Studio's press; a release
  EXPECT_FALSE(host_->streaming());
  drain({{"go_live", 3, true}, {"record", 3, true}});
  EXPECT_TRUE(host_->streaming());
  drain({{"end_stream", 3, true}});
  EXPECT_FALSE(host_->streaming());
}

}  // namespace
}  // namespace corvalith::desktop
