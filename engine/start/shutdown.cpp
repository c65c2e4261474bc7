#include "engine/start/shutdown.hpp"

#include "base/log.hpp"
#include "engine/events/event_queue.hpp"
#include "store/db/migrate.hpp"
#include "store/durable/save_worker.hpp"

namespace corvalith::engine {

void engine_shutdown(Engine& engine, ShutdownLimits limits) {
  if (!engine.begin_shutdown()) return;
  engine.events().close();
  // A stuck disk must not hold the quit; what is left is logged by the queue.
  (void)store::finish_saves_at_quit(limits.saves);
  if (auto done = store::checkpoint_wal(engine.store()); !done) {
    base::log_warn(base::LogTarget{"corvalith_engine"}, "SQLite WAL checkpoint failed during engine shutdown err={}",
                   store::to_text(done.error()));
  }
}

}  // namespace corvalith::engine
