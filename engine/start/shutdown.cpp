#include "engine/start/shutdown.hpp"

#include <algorithm>
#include <chrono>

#include "base/log.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/alerts/alert_queue_saves.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/obsws/obsws_hub.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/events/event_queue.hpp"
#include "engine/engine_tasks.hpp"
#include "engine/tasks/auto_config_shutdown.hpp"
#include "store/db/migrate.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::engine {

void engine_shutdown(Engine& engine, ShutdownLimits limits) {
  if (!engine.begin_shutdown()) return;
  engine.events().close();
  // The platforms' event tasks end with the queue; they hold no saves.
  engine.connectors().stop_all();
  // The local ingest closes, the go-live loop ends and every destination stops.
  const std::size_t golive_running = golive_shutdown(engine, limits.tasks);
  engine.live_flag().drop();
  // The engine's own tasks hold it and wait on it: ended here, they let it go,
  // and with it the database's connections. Every other task waiting on its
  // buses (a socket's feed) is woken to end.
  engine.bus().close();
  // The obs-websocket sessions park on the server's hub inside the engine.
  const std::size_t obsws_running = engine.obsws().end_tasks(limits.tasks);
  const std::size_t running = engine.tasks().end_all(limits.tasks) + obsws_running + golive_running;
  if (running > 0) {
    base::log_warn(base::LogTarget{"corvalith_engine"}, "engine tasks still running at shutdown count={}", running);
  }
  // Its watch ended with the tasks: an unconfirmed automatic configuration goes back now.
  finish_auto_config_at_shutdown(engine);
  // A stuck disk must not hold the quit; what is left is logged. The alert
  // queue's last change and the queued file saves share the one wait.
  const auto started = std::chrono::steady_clock::now();
  flush_alert_queue_saves(engine, limits.saves);
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  (void)store::finish_saves_at_quit(std::max(limits.saves - spent, std::chrono::milliseconds{0}));
  if (auto done = store::checkpoint_wal(engine.store()); !done) {
    base::log_warn(base::LogTarget{"corvalith_engine"}, "SQLite WAL checkpoint failed during engine shutdown err={}",
                   store::to_text(done.error()));
  }
}

}  // namespace corvalith::engine
