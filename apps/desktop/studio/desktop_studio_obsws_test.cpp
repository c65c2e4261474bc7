// obs-websocket-js drives the desktop's Studio host on a real GTK main loop
// under an Xvfb of the test's own: the scene list and the program scene answer
// from the open Studio, a program switch reaches the Studio, and the server's
// event task sees it in the Studio's state and sends CurrentProgramSceneChanged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/json/json.hpp"
#include "engine/obsws/obsws_names.hpp"
#include "engine/remote_control/obsws_settings_ops.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/testing/peers.hpp"
#include "server/obsws/obsws_server.hpp"
#include "server/testing/peers.hpp"
#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
// Last: Xlib's macros (Bool, None) would clash with the names above.
#include "apps/desktop/testing/studio_window.hpp"

namespace corvalith::desktop {
namespace {

using namespace std::chrono_literals;

// Two scenes, "Opening" on air.
constexpr std::string_view kCollection =
    R"({"current_program_scene":"Opening","current_scene":"Opening","sources":[)"
    R"({"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill","settings":{"width":320,"height":180}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Opening","settings":{"id_counter":1,"items":[{"name":"Fill","id":1}]}},)"
    R"({"id":"scene","versioned_id":"scene","name":"Second act","settings":{"id_counter":0,"items":[]}}]})";

class DesktopStudioObsws : public engine::testing::EngineTest {
 protected:
  void TearDown() override {
    if (engine_) engine::engine_shutdown(*engine_);
  }
};

TEST_F(DesktopStudioObsws, SceneRequestsAndEventsAnswerFromTheOpenStudio) {
  const std::string modules = server::testing::node_modules();
  ASSERT_FALSE(modules.empty());
  testing::GtkOnXvfb gtk;
  ASSERT_TRUE(gtk.ready());

  store::testing::TempFolder data;
  testing::write_studio_file(data.path(), store::LibraryKind::Collections, "untitled", kCollection);
  store::save_studio_library(data.path(), store::default_library());
  ASSERT_TRUE(store::wait_for_saves(5s));

  auto loop = std::make_shared<GtkWindowLoop>();
  auto host = std::make_shared<DesktopStudio>(loop, studio::StudioContext{data.path(), {}});
  engine::set_studio_host(*engine_, host);

  const auto port = golive::testing::free_port();
  auto made = run(engine::update_obsws_settings(*engine_, {.enabled = true, .port = port}));
  ASSERT_TRUE(made && *made);
  const std::string password = **made;
  server::start_obsws_server(engine_);

  json::Value seen;
  std::string failure;
  testing::run_beside_gtk_main(*loop, [&] {
    auto opened = run(host->ensure_open());
    if (!opened || !opened->open) {
      failure = "open";
      return;
    }
    run(server::wait_for_obsws_listener(engine_));
    const json::Value opts{{"url", "ws://127.0.0.1:" + std::to_string(port)}, {"password", password},
                           {"mode", "scenes"}, {"scene", "Second act"}};
    const auto out = server::testing::run_command("NODE_PATH='" + modules + "' node '" +
                                                  server::testing::node_script("obsws_js.js") + "' '" +
                                                  json::value_to_text(opts) + "'");
    auto parsed = json::parse_value(out.output);
    if (parsed) seen = *parsed;
    else failure = out.output;
    (void)run(host->close());
  });
  loop->end();

  ASSERT_EQ(failure, "");
  const auto uuid = [](std::string_view name) { return engine::uuid_from_name(name); };
  EXPECT_EQ(seen["before"]["sceneName"], "Opening") << json::value_to_text(seen);
  EXPECT_EQ(seen["list"]["currentProgramSceneName"], "Opening");
  EXPECT_EQ(seen["list"]["currentPreviewSceneName"], nullptr);
  ASSERT_EQ(seen["list"]["scenes"].size(), 2U);
  EXPECT_EQ(seen["event"], json::Value({{"sceneName", "Second act"}, {"sceneUuid", uuid("Second act")}}));
  EXPECT_EQ(seen["after"]["sceneName"], "Second act");
  EXPECT_EQ(seen["missing"]["code"], 600);
}

}  // namespace
}  // namespace corvalith::desktop
