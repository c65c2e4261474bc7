// Tests and benchmarks only: the program without its window, for a browser to
// open its pages. It runs the real start sequence on the data folder it is
// given, prints {"api": ..., "token": ...} as one line, then reads commands
// from its input, one a line:
//   events N    N audience events in turn (chat, follow, subscription, tip)
//               pushed into the engine's event queue; answers "ok N"
// and shuts the engine down cleanly at the end of its input.
#include <cstdio>
#include <iostream>
#include <string>

#include "apps/desktop/start/desktop_start.hpp"
#include "apps/desktop/start/log_files.hpp"
#include "base/async/runtime.hpp"
#include "base/time.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/start/shutdown.hpp"
#include "store/ids.hpp"

namespace {

using namespace corvalith;

core::Actor person(int i) {
  core::Actor a;
  a.id = "u" + std::to_string(i % 97);
  a.login = "viewer" + std::to_string(i % 97);
  a.display_name = "Viewer " + std::to_string(i % 97);
  return a;
}

core::Event audience_event(int i) {
  core::Event e;
  e.id = store::new_ulid();
  e.source_id = "page-host-" + e.id;
  e.occurred_at = base::now_unix_ms();
  e.received_at = e.occurred_at;
  switch (i % 4) {
    case 0: e.kind = core::EventKind::ChatMessage{person(i), core::Content{"hello there " + std::to_string(i), {}}}; break;
    case 1: e.kind = core::EventKind::Follow{person(i)}; break;
    case 2: {
      core::EventKind::Subscription s;
      s.actor = person(i);
      s.months = 3;
      e.kind = s;
      break;
    }
    default: {
      core::EventKind::Tip t;
      t.actor = person(i);
      t.money = core::Money{500, "USD"};
      t.status = core::TipStatus::Captured;
      e.platform = core::Platform::Tips;
      e.kind = t;
    }
  }
  return e;
}

async::Task<void> push_events(engine::EngineRef engine, int count, int from) {
  for (int i = 0; i < count; ++i) {
    auto pushing = engine::push_engine_event(*engine, audience_event(from + i));
    (void)co_await std::move(pushing);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
    return 2;
  }
  // Its log goes to the data folder only: its output is the protocol above.
  (void)desktop::init_logging(argv[1], false);
  async::Runtime runtime;
  auto started = desktop::desktop_start(runtime, argv[1], false);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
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
    }
  }
  engine::engine_shutdown(*started->engine);
  started->engine.reset();
  runtime.shutdown();
  desktop::flush_log(desktop::file_log_sender());
  return 0;
}
