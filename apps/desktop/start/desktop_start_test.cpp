#include "apps/desktop/start/desktop_start.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "engine/start/shutdown.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::desktop {
namespace {

async::Task<void> no_wait(std::chrono::milliseconds) { co_return; }

TEST(DesktopStart, AServerThatCantStartShutsTheEngineDownAndLeavesNoMarker) {
  store::testing::TempFolder dir;
  async::Runtime runtime;
  base::testing::LogCapture quiet;
  server::ServerStartOptions options;
  options.bind = [](server::Ipv4, std::uint16_t) -> std::expected<server::TcpListener, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::address_in_use));
  };
  options.wait = no_wait;
  auto started = desktop_start(runtime, dir.path(), false, std::move(options));
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("The local server couldn't start: ")) << started.error();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "running.json"));
  runtime.shutdown();
}

TEST(DesktopStart, TheAppsAddressIsOnLoopbackWithThePortTheServerGot) {
  store::testing::TempFolder dir;
  async::Runtime runtime;
  base::testing::LogCapture quiet;
  auto started = desktop_start(runtime, dir.path(), false);
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(started->api_base.starts_with("http://127.0.0.1:")) << started->api_base;
  EXPECT_FALSE(started->token.empty());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "running.json"));
  engine::engine_shutdown(*started->engine);
  runtime.shutdown();
}

}  // namespace
}  // namespace corvalith::desktop
