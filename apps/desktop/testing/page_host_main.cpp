// Tests and benchmarks only: the program without its window, for a browser to
// open its pages. It runs the real start sequence on the data folder it is
// given, prints {"api": ..., "token": ...} as one line, then reads commands
// from its input, one a line:
//   events N    N audience events in turn (chat, follow, subscription, tip)
//               pushed into the engine's event queue; answers "ok N"
//   setting K V the settings document K saved as the text V (the rest of the
//               line), as a feature without a route to write it would have
//               saved it; answers "ok" or "failed <why>"
//   live_alert J  the live alert J (its JSON) raised as the live watch raises
//               it while the stream is live; answers "ok" or "failed <why>"
//   file_dialog J the file dialog's answer J (its JSON: a path, a list, null
//               for a closed dialog), given to the dialog open now or to the
//               next one; answers "ok" or "failed <why>"
// and shuts the engine down cleanly at the end of its input. With
// CORVALITH_PAGE_HOST_STUDIO=1 the desktop's Studio host is attached over a
// window loop of its own without a window, closed until a page opens it.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "apps/desktop/start/desktop_start.hpp"
#include "apps/desktop/start/log_files.hpp"
#include "apps/desktop/studio/desktop_studio.hpp"
#include "base/async/runtime.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/health/live_watch_records.hpp"
#include "engine/start/shutdown.hpp"
#include "engine/tasks/studio_host_attach.hpp"
#include "engine/testing/audience_events.hpp"
#include "show/watch/live_alerts.hpp"
#include "store/settings_by_key.hpp"
#include "studio/kinds/kind_defaults.hpp"

namespace {

using namespace corvalith;

async::Task<void> push_events(engine::EngineRef engine, int count, int from) {
  for (int i = 0; i < count; ++i) {
    const std::string source = "page-host-" + std::to_string(from + i);
    auto pushing = engine::push_engine_event(
        *engine, engine::testing::sample_audience_event(from + i, source, base::now_unix_ms()));
    (void)co_await std::move(pushing);
  }
}

// The desktop's file dialog without a window: the answers come from the input.
struct ScriptedDialog {
  std::mutex mutex;
  std::optional<json::Value> next;
  async::OneShotSender<json::Value> open;

  void ask(async::OneShotSender<json::Value> answer) {
    std::lock_guard lock(mutex);
    if (next) {
      (void)answer.send(std::move(*next));
      next.reset();
    } else {
      open = std::move(answer);
    }
  }
  void answer(json::Value value) {
    std::lock_guard lock(mutex);
    if (open.has_receiver()) {
      (void)open.send(std::move(value));
    } else {
      next = std::move(value);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
    return 2;
  }
  // Its log goes to the data folder only: its output is the protocol above.
  (void)desktop::init_logging(argv[1], false);
  async::Runtime runtime;
  // The folder given stands where CORVALITH_HOME would.
  auto started =
      desktop::desktop_start(runtime, desktop::DataFolder{argv[1], desktop::DataFolderOrigin::CorvalithHome}, false);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  auto window = std::make_shared<async::HeadlessWindowLoop>();
  auto dialog = std::make_shared<ScriptedDialog>();
  std::jthread window_thread;
  if (const char* studio = std::getenv("CORVALITH_PAGE_HOST_STUDIO");
      studio != nullptr && std::string_view(studio) == "1") {
    window_thread = std::jthread([window] { window->run(); });
    // A restart is only noted: the flows keep talking to this same process.
    auto host = std::make_shared<desktop::DesktopStudio>(
        window, studio::StudioContext{argv[1], {.kinds = std::make_shared<const studio::StudioKindCatalogue>()}},
        nullptr, [] { base::log_info(base::kDefaultLogTarget, "a restart was asked"); });
    host->set_file_dialog(
        [dialog](desktop::FileDialogAsk, async::OneShotSender<json::Value> answer) { dialog->ask(std::move(answer)); });
    engine::attach_studio_host(started->engine, std::move(host));
  }
  // Both texts are plain ASCII without quotes: a port and hex digits.
  std::printf("{\"api\":\"%s\",\"token\":\"%s\"}\n", started->api_base.c_str(), started->token.c_str());
  std::fflush(stdout);
  int pushed = 0;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.starts_with("events ")) {
      const int n = std::stoi(line.substr(7));
      async::block_on(runtime.executor(), push_events(started->engine, n, pushed));
      pushed += n;
      std::printf("ok %d\n", n);
      std::fflush(stdout);
    } else if (line.starts_with("setting ")) {
      const std::string rest = line.substr(8);
      const auto space = rest.find(' ');
      if (space == std::string::npos) {
        std::printf("failed no value\n");
      } else if (auto saved =
                     store::upsert_setting(started->engine->store(), rest.substr(0, space), rest.substr(space + 1));
                 !saved) {
        std::printf("failed %s\n", store::to_text(saved.error()).c_str());
      } else {
        std::printf("ok\n");
      }
      std::fflush(stdout);
    } else if (line.starts_with("file_dialog ")) {
      auto answer = json::parse_value(line.substr(12));
      if (!answer) {
        std::printf("failed %s\n", answer.error().message.c_str());
      } else {
        dialog->answer(std::move(*answer));
        std::printf("ok\n");
      }
      std::fflush(stdout);
    } else if (line.starts_with("live_alert ")) {
      auto alert = json::from_text<core::LiveAlert>(line.substr(11));
      if (!alert) {
        std::printf("failed %s\n", alert.error().message.c_str());
      } else {
        started->engine->live_watch().issues.update([&](core::LiveWatchState& s) {
          if (alert->cleared) {
            s.active.erase(alert->id);
          } else {
            s.active.insert(alert->id);
          }
        });
        show::publish_live_alerts(*started->engine, {*alert});
        std::printf("ok\n");
      }
      std::fflush(stdout);
    }
  }
  engine::engine_shutdown(*started->engine);
  started->engine.reset();
  if (window_thread.joinable()) {
    window->quit();
    window_thread.join();
  }
  runtime.shutdown();
  desktop::flush_log(desktop::file_log_sender());
  return 0;
}
