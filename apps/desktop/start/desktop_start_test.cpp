/*
 * Runs the whole start sequence on a temporary data folder and checks what it leaves behind: the
 * error text, the address and token, the running.json marker and the stored stream records. Each
 * test has its own runtime and shuts it down last, after the engine where one was started. Since
 * engine_shutdown leaves the marker in place, a test chooses between a crash and a clean quit by
 * whether it also calls clear_running_marker.
 */
#include "apps/desktop/start/desktop_start.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "base/testing/log_capture.hpp"
#include "engine/engine.hpp"
#include "engine/running_marker.hpp"
#include "engine/start/shutdown.hpp"
#include "store/tables/settings/settings_docs.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

// Finishes at once, so a wait that the server start makes through options.wait costs the test no
// time.
async::Task<void> no_wait(std::chrono::milliseconds) { co_return; }

TEST(DesktopStart, AServerThatCantStartShutsTheEngineDownAndLeavesNoMarker) {
  store::testing::TempFolder dir;
  async::Runtime runtime;
  base::testing::LogCapture quiet;
  server::ServerStartOptions options;
  // Refuses each bind as if the port were taken, so the failure doesn't depend on what else runs
  // on the machine.
  options.bind = [](server::Ipv4, std::uint16_t) -> std::expected<server::TcpListener, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::address_in_use));
  };
  options.wait = no_wait;
  auto started = desktop_start(runtime, {dir.path()}, false, std::move(options));
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("The local server couldn't start: ")) << started.error();
  // A marker left here would make the next start count this run as an unclean exit.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "running.json"));
  runtime.shutdown();
}

TEST(DesktopStart, AFolderThatCantBeUsedIsNamedWithWhereItCameFrom) {
  store::testing::TempFolder dir;
  // A plain file stands where the parent folder should be, so creating "data" under it fails with
  // ENOTDIR, which is error 20 on Linux.
  std::ofstream(dir.path() / "file") << "not a folder";
  async::Runtime runtime;
  base::testing::LogCapture quiet;
  const auto folder = dir.path() / "file" / "data";
  auto started = desktop_start(runtime, {folder, DataFolderOrigin::CorvalithHome}, false);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "the data folder " + folder.string() +
                                 " (set by CORVALITH_HOME) can't be used: file error: Not a directory (os error 20)");
  runtime.shutdown();
}

TEST(DesktopStart, TheAppsAddressIsOnLoopbackWithThePortTheServerGot) {
  store::testing::TempFolder dir;
  async::Runtime runtime;
  base::testing::LogCapture quiet;
  auto started = desktop_start(runtime, {dir.path()}, false);
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(started->api_base.starts_with("http://127.0.0.1:")) << started->api_base;
  EXPECT_FALSE(started->token.empty());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "running.json"));
  engine::engine_shutdown(*started->engine);
  runtime.shutdown();
}

TEST(DesktopStart, AStreamLeftLiveByAnUncleanEndIsClosedAtTheNextStartAndOnlyThen) {
  store::testing::TempFolder dir;
  async::Runtime runtime;
  base::testing::LogCapture quiet;
  store::StreamHealthRecord live;
  live.id = "s1";
  live.started_at = 100;
  live.live = true;
  live.canvas = "1920x1080";
  {
    auto first = desktop_start(runtime, {dir.path()}, false);
    ASSERT_TRUE(first) << first.error();
    // Saved only after the first start has made its own check, so it is the second start that
    // finds the record still live.
    ASSERT_TRUE(store::save_stream_health_record(first->engine->store(), live));
    // No clean quit: the running marker stays behind, as after a crash.
    engine::engine_shutdown(*first->engine);
  }
  auto second = desktop_start(runtime, {dir.path()}, false);
  ASSERT_TRUE(second) << second.error();
  auto records = store::list_stream_health_records(second->engine->store(), 5);
  ASSERT_TRUE(records && records->size() == 1u);
  EXPECT_FALSE((*records)[0].live);
  EXPECT_TRUE((*records)[0].unclean_end);
  // After a clean end a live record is left to its stream.
  ASSERT_TRUE(store::save_stream_health_record(second->engine->store(), live));
  // The same record "s1" is live again by now. Unlike the first block, this end also clears the
  // marker, which is the one difference that makes the third start leave the record alone.
  engine::engine_shutdown(*second->engine);
  engine::clear_running_marker(*second->engine);
  auto third = desktop_start(runtime, {dir.path()}, false);
  ASSERT_TRUE(third) << third.error();
  records = store::list_stream_health_records(third->engine->store(), 5);
  ASSERT_TRUE(records && records->size() == 1u);
  EXPECT_TRUE((*records)[0].live);
  engine::engine_shutdown(*third->engine);
  runtime.shutdown();
}

}  // namespace
}  // namespace corvalith::desktop
