// The alert queue's group commit through the running engine: an alert the
// overlays were sent is in the stored queue even when the program is killed
// right after, and housekeeping running through a burst of changes never
// deletes a speech clip the stored queue still names.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>

#include "base/time.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"
#include "engine/pipeline/pipeline_fixture.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/jobs/audience/speech_media_jobs.hpp"
#include "engine/tasks/housekeeping.hpp"
#include "store/db/migrate.hpp"
#include "store/tables/alerts/alert_queue.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine::pipeline_testing {
namespace {

// The ten-minute duration keeps the alert from running out while a test looks at the queue. Speech
// text is set only along with a clip.
core::RenderedAlert sample(std::string id, std::optional<std::string> clip = std::nullopt) {
  core::RenderedAlert a;
  a.alert_id = std::move(id);
  a.kind = "follow";
  a.title = "Thanks";
  a.duration_ms = 600'000;
  a.tts_audio = std::move(clip);
  if (a.tts_audio) a.tts_text = "thanks";
  return a;
}

async::Task<void> enqueue(Engine& engine, core::RenderedAlert alert) {
  auto change = apply_alert_queue_change(engine, [alert = std::move(alert)](core::AlertQueue& q, std::int64_t now) mutable {
    return core::enqueue_alert(q, std::move(alert), 0, false, now);
  });
  // The dispatcher is woken only after the change has completed, so that it finds the alert in the
  // queue.
  co_await std::move(change);
  engine.alerts().wake_dispatcher();
}

// Starts the engine on `folder`, queues one alert and tells the parent, through
// `ready`, the moment the overlays were sent it; then waits to be killed.
[[noreturn]] void run_child(const std::filesystem::path& folder, int ready) {
  // The runtime is created after the fork, because a forked child keeps only the thread that
  // called fork; worker threads started earlier would not exist here.
  async::Runtime runtime(async::RuntimeOptions{.workers = 2, .blocking_threads = 2});
  auto clock = std::make_shared<testing::ManualClock>(kStart);
  auto started = async::block_on(runtime.executor(),
                                 engine_start(EnvConfig{}, folder, std::make_shared<store::MemorySecrets>(), clock));
  // Each failure has its own exit code: 2 for the start, 3 for the queueing, 4 for a closed bus.
  // _exit leaves without running the exit handlers copied from the test process.
  if (!started || !*started) _exit(2);
  EngineRef engine = std::move(**started);
  // Subscribing before the alert is queued makes sure its frame cannot go by unseen.
  auto overlay = engine->bus().subscribe_overlay();
  if (async::block_on(runtime.executor(), enqueue(*engine, sample("a1")))) _exit(3);
  for (;;) {
    auto got = async::block_on(runtime.executor(), overlay.recv());
    if (!got || !*got) _exit(4);
    if ((**got)->frame->find(R"("type":"alert")") != std::string::npos) break;
  }
  (void)::write(ready, "x", 1);
  // Staying here keeps the engine from being destroyed, so no orderly shutdown can store the queue
  // and hide a missing commit. The loop is needed because pause returns after a handled signal.
  for (;;) ::pause();
}

TEST(AlertQueueCommit, AnAlertSentToTheOverlaysIsInTheStoredQueueAfterAKill) {
  store::testing::TempFolder dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    run_child(dir.path(), pipe_fds[1]);
  }
  ::close(pipe_fds[1]);
  // The parent has closed its own write end by now, so a child that dies early shows up as a
  // hang-up at once instead of after the full 20 seconds.
  pollfd wait{pipe_fds[0], POLLIN, 0};
  const int ready = ::poll(&wait, 1, 20'000);
  char byte = 0;
  // The read runs only when poll reported something, so it cannot block. After a hang-up without a
  // byte it returns 0 and `told` stays false.
  const bool told = ready == 1 && ::read(pipe_fds[0], &byte, 1) == 1;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipe_fds[0]);
  // Checked only after the child is killed and reaped, so a failure leaves no process behind. The
  // status is the raw wait value: on Linux, exit code 2 prints as 512.
  ASSERT_TRUE(told) << "the child never released the alert (status " << status << ")";

  auto db = store::migrate_database(dir.path());
  ASSERT_TRUE(db);
  auto stored = store::load_alert_queue(*db);
  ASSERT_TRUE(stored && *stored) << "no queue was stored";
  ASSERT_TRUE((*stored)->playing) << "the alert on screen is not in the stored queue";
  EXPECT_EQ((*stored)->playing->alert.alert_id, "a1");
}

class AlertQueueCommitTest : public Pipeline {
 protected:
  // Stores a clip and dates it back to twice the keep time, so its age no longer protects it and
  // only being named by a queue can. Returns an empty id when storing fails, since ASSERT cannot
  // be used in a function that returns a value.
  std::string old_clip() {
    std::vector<std::uint8_t> ogg(64, 0);
    std::copy_n("OggS", 4, ogg.begin());
    auto stored = run(store_ogg_speech_job(*engine_, ogg));
    EXPECT_TRUE(stored);
    if (!stored) return {};
    const auto old = base::now_unix_ms() - 2 * kSpeechClipKeepMs;
    auto aged = engine_->store().with_write_transaction([&](store::Connection& c) {
      return store::execute(c, "UPDATE media SET created_at = ?1 WHERE id = ?2", {old, stored->id});
    });
    EXPECT_TRUE(aged);
    return stored->id;
  }
  // A failed listing fails the test and also returns false, which a caller would read as a deleted
  // clip.
  bool clip_exists(const std::string& id) {
    auto all = store::list_media(engine_->store());
    EXPECT_TRUE(all);
    return all && std::ranges::any_of(*all, [&](const store::MediaItem& m) { return m.id == id; });
  }
  // The one waiting alert replaced by `alert`.
  async::Task<void> swap_to(core::RenderedAlert alert, std::atomic<int>* applied = nullptr) {
    // The counter goes up inside the change itself, so it tells that the queue in memory was
    // changed, not that the change was stored. `applied` must outlive the task.
    return apply_alert_queue_change(*engine_, [alert = std::move(alert), applied](core::AlertQueue& q, std::int64_t now) mutable {
      q.waiting.clear();
      if (applied != nullptr) ++*applied;
      return core::enqueue_alert(q, std::move(alert), 0, false, now);
    });
  }
};

TEST_F(AlertQueueCommitTest, ABurstWaitsForItsWriteAndHousekeepingKeepsWhatTheStoredQueueNames) {
  run(pause_alert_queue(*engine_));  // the burst only waits
  const std::string clip = old_clip();
  ASSERT_FALSE(async::block_on(runtime_->executor(), swap_to(sample("a0", clip))));

  // Reads until the bus has been quiet for 50 ms, so that a frame seen later can only belong to
  // the burst.
  while (run(async::with_timeout(live_.recv(), 50ms))) {
  }  // what came before the burst

  // The database's writer held: the burst's saves wait behind it.
  std::promise<void> held;
  std::promise<void> release;
  std::thread writer([&] {
    (void)engine_->store().with_write_transaction([&](store::Connection&) -> store::StoreStatus {
      held.set_value();
      release.get_future().wait();
      return {};
    });
  });
  // The burst must not start until the write transaction is really open, or its saves could get in
  // first.
  held.get_future().wait();
  constexpr int kBurst = 5;
  std::atomic<int> applied{0};
  std::vector<std::thread> burst;
  for (int k = 0; k < kBurst; ++k) {
    burst.emplace_back([&, k] {
      EXPECT_FALSE(async::block_on(runtime_->executor(), swap_to(sample("b" + std::to_string(k)), &applied)));
    });
  }
  // Waits up to 2000 rounds of 1 ms for all five changes to reach memory; the threads themselves
  // stay blocked until their writes are done.
  for (int i = 0; i < 2000 && applied.load() < kBurst; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(applied.load(), kBurst);

  // In memory no alert holds the clip any more, but the stored queue still does.
  const auto keep = run(speech_keep_list(engine_));
  EXPECT_NE(std::ranges::find(keep, clip), keep.end());
  auto early = run(async::with_timeout(live_.recv(), 100ms));
  EXPECT_FALSE(early) << "a frame went out before its change was stored: " << (early && *early ? ***early : "");

  // The writer has to be released before the joins: the burst threads wait for its transaction, so
  // joining them first would never end.
  release.set_value();
  writer.join();
  for (auto& t : burst) t.join();
  EXPECT_EQ(next_live("queue")["type"], "queue") << "published once stored";
  auto stored = store::load_alert_queue(engine_->store());
  ASSERT_TRUE(stored && *stored);
  // Each swap clears the waiting list before adding its own alert, so five swaps leave one. Which
  // of "b0" to "b4" comes last depends on thread timing, so only the prefix is checked.
  ASSERT_EQ((*stored)->waiting.size(), 1U);
  EXPECT_TRUE((*stored)->waiting.front().alert.alert_id.starts_with("b"));
  bool deleted = false;
  for (int i = 0; i < 2000 && !deleted; ++i) {
    deleted = !clip_exists(clip);
    if (!deleted) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(deleted) << "once stored without it, the change deletes the clip";
}

}  // namespace
}  // namespace corvalith::engine::pipeline_testing
