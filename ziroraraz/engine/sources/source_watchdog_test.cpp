// The source watchdog on a clock moved by hand: which sources it reopens and why,
// in which order and how many at once, what it does with a reopen that hangs (an
// open that blocks on a FIFO), and the backoff series; and over real captures: a
// camera stood in by FFmpeg's test source whose FFmpeg dies and is opened again, and
// a window capture whose picture stays still, which is left running.
#include "ziroraraz/engine/sources/source_watchdog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/testing/log_capture.hpp"
#include "ziroraraz/capture/device_opener.hpp"
#include "ziroraraz/engine/engine_test_support.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"

// After our own headers: Xlib's macros (None, Bool) would rename their names.
#include "ziroraraz/capture/x11_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

// Runs watchdog passes at engine times the tests pick, so timeouts of a minute take no real
// waiting. Rig holds an engine whose device open is a stub and puts sources straight into its
// state; its pass() runs one pass and then waits for the workers, so the checks after it race with
// nothing. Tests that need a reopen to stay in flight call run_source_watchdog themselves, with a
// spawner that keeps the bodies or an open that blocks, and take the engine lock while such
// workers may touch the state. The camera judge and the backoff are also called directly, and the
// last two tests use the real device opener.
constexpr std::uint64_t kSecond = kNanosPerSecond;
constexpr std::uint64_t kMs = kNanosPerMilli;
constexpr std::string_view kTarget = "ziroraraz::engine";

// A capture whose count and error the test sets.
class CountFeed final : public PictureFeed {
 public:
  explicit CountFeed(std::uint64_t count = 0) : count(count) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return std::nullopt; }
  FeedProgress progress() const override {
    // The lock is for the error text; the count is atomic, so a test can raise it without taking
    // the lock.
    std::lock_guard lock(mutex);
    return {count.load(), error};
  }
  void fail(std::string text) {
    std::lock_guard lock(mutex);
    error = std::move(text);
  }
  std::atomic<std::uint64_t> count;

 private:
  mutable std::mutex mutex;
  std::optional<std::string> error;
};

// The clock is declared before the engine that points to it. The destructor waits for the workers
// before any member goes, because the default open runs on a worker and raises `opens` through
// `this`.
struct Rig {
  testing::ManualClock clock;
  std::shared_ptr<EngineShared> shared = std::make_shared<EngineShared>();
  std::atomic<int> opens{0};
  std::mutex opened_lock;
  std::vector<std::uint64_t> opened_at;  // engine times of the opens

  Rig() {
    shared->clock = &clock;
    // By default an open works and gives a capture that has sent nothing yet.
    shared->services.open_device = [this](const SourceSpec&, const EngineParams&)
        -> EngineResult<std::shared_ptr<PictureFeed>> {
      ++opens;
      return std::make_shared<CountFeed>();
    };
  }
  ~Rig() { settle(); }

  // Puts a source in the state as if it had last made progress at `at`, so stall times count from
  // there. It takes no lock, so no worker may be running when it is called.
  SourceEntry& add(SourceId id, SourceSpec spec, std::shared_ptr<PictureFeed> feed, std::uint64_t at) {
    SourceEntry e;
    e.kind = source_kind(spec);
    e.is_device = true;
    e.spec = spec;
    e.feed = std::move(feed);
    e.last_progress_at = at;
    if (e.kind == SourceKind::Camera) e.camera_watch = fresh_camera_watch(at);
    // The name entered here is the one that logs and notices show, such as "source 6" in
    // "name=source 6".
    shared->state.source_ids_by_name["source " + std::to_string(id)] = {id, spec};
    return shared->state.sources[id] = std::move(e);
  }
  SourceEntry& mic(SourceId id, std::shared_ptr<PictureFeed> feed, std::uint64_t at) {
    return add(id, spec::MicrophoneAudio{"m" + std::to_string(id)}, std::move(feed), at);
  }
  SourceEntry& entry(SourceId id) { return shared->state.sources.at(id); }
  // The manual clock isn't moved: the pass takes its time from `at`, and the retry times the tests
  // expect are `at` plus a backoff.
  void pass(std::uint64_t at) {
    run_source_watchdog(shared, at);
    settle();
  }
  // Waits for the workers that are not hung on purpose.
  void settle(std::uint32_t hung = 0) {
    // Gives the workers at least two seconds of real time. The assertion below leaves only this
    // helper, so after a timeout the test goes on with the failure recorded.
    for (int i = 0; i < 2000 && shared->reopen_workers->load() != hung; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(shared->reopen_workers->load(), hung);
  }
};

// Keeps the bodies instead of running them: what was admitted stays in flight.
struct HeldSpawner {
  // A kept body still holds its job's counts and gives them back when it is dropped. Declare this
  // after the Rig, so that it goes first; the other way round, the Rig's destructor would wait for
  // workers that never end.
  std::vector<std::move_only_function<void()>> bodies;
  ReopenSpawner spawner() {
    return [this](std::move_only_function<void()> body) -> std::optional<std::string> {
      bodies.push_back(std::move(body));
      return std::nullopt;
    };
  }
};

TEST(SourceWatchdog, BackoffSeriesByKind) {
  SourceEntry camera;
  camera.kind = SourceKind::Camera;
  camera.has_sent_frames = true;  // a camera keeps its own series even after it worked
  SourceEntry mic;
  mic.kind = SourceKind::MicrophoneAudio;
  // For a microphone this flag picks the series: one that has worked is retried from 100 ms up to
  // 3 s, while a new one starts at 2 s and doubles up to 60 s.
  mic.has_sent_frames = true;
  SourceEntry new_mic;
  new_mic.kind = SourceKind::MicrophoneAudio;
  SourceEntry screen;
  screen.kind = SourceKind::ScreenCapture;
  screen.has_sent_frames = true;
  struct Case {
    const SourceEntry* entry;
    std::vector<std::uint64_t> want_ms;  // for tries 0, 1, 2, ...
  };
  // Each row ends with its highest wait twice, to show that the series stays there. The camera's
  // goes 1, 2, 4 and then 5 s, not 8.
  const Case cases[] = {
      {&camera, {1000, 2000, 4000, 5000, 5000}},
      {&mic, {100, 250, 500, 1000, 2000, 3000, 3000}},
      {&new_mic, {2000, 4000, 8000, 16000, 32000, 60000, 60000}},
      {&screen, {2000, 4000, 8000, 16000, 32000, 60000, 60000}},
  };
  for (const auto& c : cases) {
    for (std::uint32_t tries = 0; tries < c.want_ms.size(); ++tries) {
      EXPECT_EQ(reopen_backoff(*c.entry, tries), c.want_ms[tries] * kMs)
          << static_cast<int>(c.entry->kind) << " tries " << tries;
    }
  }
  // The highest possible number of tries must still give the 60 s limit; doubling 2 s that many
  // times would overflow long before.
  EXPECT_EQ(reopen_backoff(screen, ~0U), 60 * kSecond);
}

TEST(JudgeCamera, ACameraThatNeverSendsIsReportedThreeTimesThenLeftAlone) {
  const std::uint64_t t0 = 100 * kSecond;
  auto w = fresh_camera_watch(t0);
  // The three flags say that the camera runs, isn't interrupted and is in use, so just the frame
  // count and the time decide here.
  const auto look = [&](std::uint64_t frames, std::uint64_t at) {
    return judge_camera(w, {frames, at, true, false, true});
  };
  // Exactly 10 s is still in time; one nanosecond more brings the first report.
  EXPECT_EQ(look(0, t0 + 10 * kSecond), std::nullopt);
  std::uint64_t at = t0 + 10 * kSecond + 1;
  // The reports come at 10, 11 and 12 s, plus 1 ns: with no frame in between, a repeat needs no
  // new wait of ten seconds. The look at 13 s gives up instead.
  for (int report = 1; report <= 3; ++report) {
    EXPECT_EQ(look(0, at), "the camera hasn't sent a frame yet") << report;
    EXPECT_EQ(w.status_text, "Waiting for the camera");
    at += kSecond;
  }
  EXPECT_EQ(look(0, at), std::nullopt);
  EXPECT_TRUE(w.gave_up);
  EXPECT_FALSE(w.status_text);
  EXPECT_EQ(look(0, at + 60 * kSecond), std::nullopt) << "left alone until it sends";

  // Set by hand, so that the zero checked below proves that the first frame cleared it.
  w.restarts = 3;
  EXPECT_EQ(look(1, at + 61 * kSecond), std::nullopt);
  EXPECT_FALSE(w.gave_up);
  EXPECT_TRUE(w.had_frames);
  EXPECT_EQ(w.restarts, 0U) << "a camera that had given up starts its series afresh";
}

TEST(JudgeCamera, AStallIsReportedJustPastFiveSecondsAndNotWhileQuiet) {
  const std::uint64_t t0 = 100 * kSecond;
  auto w = fresh_camera_watch(t0);
  // The first look finds 30 frames, which counts as progress at t0. The count then stays at 30, so
  // the stall is measured from t0.
  ASSERT_EQ(judge_camera(w, {30, t0, true, false, true}), std::nullopt);
  EXPECT_EQ(judge_camera(w, {30, t0 + 5 * kSecond, true, false, true}), std::nullopt);
  EXPECT_EQ(judge_camera(w, {30, t0 + 5 * kSecond + 1, true, false, true}), "the camera stopped sending");

  auto quiet = fresh_camera_watch(t0);
  // Quiet lasts up to this time but not at it: a camera that isn't running goes unreported at 1 s
  // and is reported at exactly 2 s.
  quiet.quiet_until = t0 + 2 * kSecond;
  EXPECT_EQ(judge_camera(quiet, {0, t0 + kSecond, false, false, true}), std::nullopt);
  EXPECT_EQ(quiet.status_text, "Waiting for the camera") << "shown waiting even while quiet";
  EXPECT_EQ(judge_camera(quiet, {0, t0 + 2 * kSecond, false, false, true}), "the camera isn't running");
  // An interruption is reported at once, with no wait for the ten seconds a first frame may take.
  EXPECT_EQ(judge_camera(quiet, {0, t0 + 2 * kSecond, true, true, true}), "the camera stopped or was interrupted");
  EXPECT_EQ(judge_camera(quiet, {0, t0 + 3 * kSecond, false, false, false}), std::nullopt) << "not in use";
}

TEST(SourceWatchdog, TheLeastTriedGoFirstAndAtMostTwoAtATime) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  // Source 9 is added first but has two tries, so it must come after 3 and 7, which have none.
  // Without a feed, all three want a reopen at once.
  for (const auto& [id, tries] : {std::pair{9, 2U}, {7, 0U}, {3, 0U}}) {
    auto& e = rig.mic(static_cast<SourceId>(id), nullptr, t);
    e.reopen_tries = tries;
  }
  HeldSpawner held;
  run_source_watchdog(rig.shared, t, held.spawner());
  EXPECT_TRUE(rig.entry(3).reopen_in_flight);
  EXPECT_TRUE(rig.entry(7).reopen_in_flight);
  EXPECT_FALSE(rig.entry(9).reopen_in_flight);
  // The held bodies never ran, so both slots are still taken a second later.
  run_source_watchdog(rig.shared, t + kSecond, held.spawner());
  EXPECT_FALSE(rig.entry(9).reopen_in_flight) << "two in flight: nothing new starts";
  EXPECT_EQ(held.bodies.size(), 2U);
}

TEST(SourceWatchdog, AReopenInFlightGivesItsSlotBackAtSixtySeconds) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  rig.mic(4, nullptr, t);
  HeldSpawner held;
  base::testing::LogCapture logs(kTarget);
  run_source_watchdog(rig.shared, t, held.spawner());
  ASSERT_TRUE(rig.entry(4).reopen_in_flight);
  // The pass at 60 s frees the slot and takes it again, so reopen_in_flight is true before and
  // after. A new ticket and start time are what tell the second attempt from the first.
  const auto first_ticket = rig.entry(4).reopen_ticket;

  run_source_watchdog(rig.shared, t + 60 * kSecond - 1, held.spawner());
  EXPECT_EQ(rig.entry(4).reopen_ticket, first_ticket) << "59.99 s: only busy";
  run_source_watchdog(rig.shared, t + 60 * kSecond, held.spawner());
  EXPECT_EQ(logs.count("watchdog reopen worker timed out after 60 s; releasing slot source=4"), 1U);
  EXPECT_TRUE(rig.entry(4).reopen_in_flight) << "chosen again in the same pass";
  EXPECT_NE(rig.entry(4).reopen_ticket, first_ticket);
  EXPECT_EQ(rig.entry(4).reopen_started_at, t + 60 * kSecond);
  EXPECT_EQ(held.bodies.size(), 2U);
}

TEST(SourceWatchdog, AnOpenThatBlocksNeverHoldsThePassAndAtMostTwoHang) {
  const auto fifo = std::filesystem::temp_directory_path() / ("corvalith-watchdog-" + std::to_string(getpid()));
  // Clears a leftover from an earlier process with the same id, as mkfifo fails when the path
  // exists.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Rig rig;
  std::atomic<int> blocked{0};
  // The device's open blocks, as a driver that hangs would, until a writer comes.
  rig.shared->services.open_device = [&](const SourceSpec&, const EngineParams&)
      -> EngineResult<std::shared_ptr<PictureFeed>> {
    // Counts the opens that began and never goes down, so a 2 at the end proves that no third
    // worker got this far.
    ++blocked;
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return std::unexpected(message_error("the device went away"));
  };
  const auto t = rig.clock.now_ns();
  rig.mic(5, nullptr, t);
  base::testing::LogCapture logs(kTarget);
  // The passes here don't wait for their workers, so the test must see the open begin before it
  // moves the time on.
  const auto wait_blocked = [&](int n) {
    for (int i = 0; i < 2000 && blocked.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(blocked.load(), n);
  };

  run_source_watchdog(rig.shared, t);
  wait_blocked(1);
  // The first worker loses its slot at 60 s but stays alive in its open. The second one started
  // here brings the source to its limit of two live workers.
  run_source_watchdog(rig.shared, t + 60 * kSecond);
  wait_blocked(2);
  EXPECT_EQ(rig.shared->reopen_workers->load(), 2U);
  {
    std::lock_guard lock(rig.shared->lock);
    // At 120 s the second slot times out too, and with no retry time left to wait for, just the
    // two live workers can hold back a third.
    rig.entry(5).next_retry_at = 0;
  }
  run_source_watchdog(rig.shared, t + 120 * kSecond);
  EXPECT_EQ(logs.count("source reopen worker cap reached; waiting for stalled workers to exit source=5 workers=2"), 1U);
  {
    std::lock_guard lock(rig.shared->lock);
    const auto& e = rig.entry(5);
    EXPECT_FALSE(e.reopen_in_flight);
    EXPECT_EQ(e.reopen_tries, 3U) << "the refused attempt counts as a try";
    // Two attempts came before, so the refused one waits the third step of the patient series: 2,
    // 4, then 8 s.
    EXPECT_EQ(e.next_retry_at, t + 120 * kSecond + 8 * kSecond);
  }
  EXPECT_EQ(blocked.load(), 2);

  // The driver comes back: both late workers end and their results are dropped.
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ::close(writer);
  // This can't be left to the Rig's destructor: the open uses `blocked` and `fifo`, and `blocked`
  // is declared after the rig and so goes before it.
  rig.settle();
  std::filesystem::remove(fifo);
  EXPECT_EQ(logs.count("the source didn't start again"), 0U) << "a worker whose slot was taken books nothing";
  std::lock_guard lock(rig.shared->lock);
  EXPECT_EQ(rig.shared->state.reopen_registry.at(5).workers->load(), 0U);
}

TEST(SourceWatchdog, EightWorkersAliveInTheEngineStopEveryReopen) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  rig.mic(1, nullptr, t);
  rig.mic(2, nullptr, t);
  rig.shared->reopen_workers->store(kMostReopenWorkers);
  base::testing::LogCapture logs(kTarget);
  run_source_watchdog(rig.shared, t);
  // Two sources want a reopen, yet the line appears once: the engine's limit is reported for the
  // pass, not for each source.
  EXPECT_EQ(logs.count("global reopen worker cap reached; waiting for stalled workers to exit active=8"), 1U);
  EXPECT_EQ(rig.opens.load(), 0);
  EXPECT_FALSE(rig.entry(1).reopen_in_flight);
  // No real worker stands behind the count set above, so without this the Rig's destructor would
  // wait for it in vain and fail the test.
  rig.shared->reopen_workers->store(0);
}

TEST(SourceWatchdog, AMicrophoneThatNeverSendsIsReopenedJustAfterTenSeconds) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  auto silent = std::make_shared<CountFeed>();
  rig.mic(6, silent, t);
  base::testing::LogCapture logs(kTarget);
  rig.pass(t + 10 * kSecond);
  EXPECT_EQ(rig.opens.load(), 0);
  rig.pass(t + 10 * kSecond + 1);
  EXPECT_EQ(rig.opens.load(), 1);
  EXPECT_EQ(logs.count("the watchdog starts a source again source=6 name=source 6 why=it never sent a first frame"),
            1U);
  const auto& e = rig.entry(6);
  EXPECT_NE(e.feed, silent);
  EXPECT_FALSE(e.reopen_in_flight);
  // An open that works still counts as a try. It takes ten seconds of progress to clear the count,
  // as a later test shows.
  EXPECT_EQ(e.reopen_tries, 1U);
  EXPECT_EQ(e.next_retry_at, t + 10 * kSecond + 1 + 2 * kSecond) << "it never worked: the patient series";
}

TEST(SourceWatchdog, AMicrophoneThatStopsIsAnnouncedAndRetriedOnItsQuickSeries) {
  Rig rig;
  rig.shared->services.open_device = [&](const SourceSpec&, const EngineParams&)
      -> EngineResult<std::shared_ptr<PictureFeed>> {
    ++rig.opens;
    return std::unexpected(message_error("the microphone isn't connected"));
  };
  const auto t = rig.clock.now_ns();
  rig.mic(2, std::make_shared<CountFeed>(40), t);
  rig.shared->state.audio_lists.program = {2};
  // This pass sees the 40 frames and so marks the microphone as one that has worked, which puts it
  // on the quick series.
  rig.pass(t);
  rig.pass(t + 5 * kSecond);
  EXPECT_EQ(rig.opens.load(), 0) << "exactly 5 s is no stall";
  base::testing::LogCapture logs(kTarget);
  auto now = t + 5 * kSecond + 100 * kMs;
  rig.pass(now);
  EXPECT_EQ(logs.count("why=it stopped sending"), 1U);
  ASSERT_EQ(rig.shared->state.engine_notices.size(), 1U);
  EXPECT_EQ(rig.shared->state.engine_notices[0].title, "Mic disconnected: source 2");
  std::vector<std::uint64_t> waits;
  // Each round reads the wait booked by the last failed open and moves to just that time. The
  // first failure gives 100 ms, the next 250 ms, and so on.
  for (int i = 0; i < 7; ++i) {
    waits.push_back((rig.entry(2).next_retry_at - now) / kMs);
    now = rig.entry(2).next_retry_at;
    rig.pass(now - 1);  // not due yet
    rig.pass(now);
  }
  EXPECT_EQ(waits, (std::vector<std::uint64_t>{100, 250, 500, 1000, 2000, 3000, 3000}));
  // One open for the stall and one for each of the seven rounds; a pass that came 1 ns early and
  // opened anyway would raise this.
  EXPECT_EQ(rig.opens.load(), 8);
  EXPECT_EQ(rig.shared->state.engine_notices.size(), 1U) << "one notice while it stays out";

  // A change of the system's microphone is no disconnect.
  rig.shared->state.engine_notices.clear();
  auto changed = std::make_shared<CountFeed>(10);
  rig.mic(3, changed, now);
  // Source 3 is in the program and has sent frames, as source 2 had, so the error text is what
  // makes the difference. One second without frames is no stall either.
  rig.shared->state.audio_lists.program = {2, 3};
  rig.pass(now);
  changed->fail("the system's microphone changed");
  rig.pass(now + kSecond);
  EXPECT_TRUE(logs.contains("source=3 name=source 3 why=the system's microphone changed"));
  EXPECT_TRUE(rig.shared->state.engine_notices.empty());
}

TEST(SourceWatchdog, ADisplayCaptureIsReopenedOnlyWhenItFails) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  auto screen = std::make_shared<CountFeed>();
  rig.add(8, spec::ScreenCapture{}, screen, t);
  rig.pass(t + 600 * kSecond);
  EXPECT_EQ(rig.opens.load(), 0) << "a still screen sends nothing and is fine";
  screen->fail("the X server went away");
  base::testing::LogCapture logs(kTarget);
  rig.pass(t + 601 * kSecond);
  EXPECT_EQ(rig.opens.load(), 1);
  EXPECT_TRUE(logs.contains("why=the X server went away"));
}

TEST(SourceWatchdog, ADeniedSourceIsLeftAloneUntilItsPermissionIsBack) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  // Without a feed the source would be reopened at once; the denial must outweigh that.
  rig.mic(1, nullptr, t).permission_denied = true;
  rig.pass(t + kSecond);
  EXPECT_EQ(rig.opens.load(), 0);
  rig.entry(1).permission_back = true;
  base::testing::LogCapture logs(kTarget);
  rig.pass(t + 2 * kSecond);
  EXPECT_EQ(rig.opens.load(), 1);
  EXPECT_TRUE(logs.contains("why=its permission is back"));
  EXPECT_FALSE(rig.entry(1).permission_denied);
  EXPECT_FALSE(rig.entry(1).permission_back);
}

TEST(SourceWatchdog, TenSecondsOfProgressStartTheBackoffAfresh) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  auto feed = std::make_shared<CountFeed>(1);
  auto& e = rig.mic(1, feed, t);
  e.reopen_tries = 4;
  e.next_retry_at = t + 30 * kSecond;
  // Progress starts with the pass at t, so the tenth pass, at t + 9 s, has seen nine seconds of it
  // and must leave the tries and the retry time alone.
  for (std::uint64_t s = 0; s < 10; ++s) {
    feed->count += 1;
    rig.pass(t + s * kSecond);
  }
  EXPECT_EQ(rig.entry(1).reopen_tries, 4U) << "9 s of progress";
  feed->count += 1;
  rig.pass(t + 10 * kSecond);
  EXPECT_EQ(rig.entry(1).reopen_tries, 0U);
  EXPECT_EQ(rig.entry(1).next_retry_at, 0U);
}

TEST(SourceWatchdog, AStopBeforeTheWorkersStartStartsNoneAndClosesTheirFeeds) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  auto a = std::make_shared<CountFeed>();
  auto b = std::make_shared<CountFeed>();
  std::weak_ptr<CountFeed> wa = a, wb = b;
  // The feeds are moved in, so the engine holds the last references and the weak pointers can show
  // when it lets go of them.
  rig.mic(1, std::move(a), t).faulted = true;
  rig.mic(2, std::move(b), t).faulted = true;
  int spawned = 0;
  rig.shared->stop_requested = true;
  run_source_watchdog(rig.shared, t, [&](std::move_only_function<void()>) -> std::optional<std::string> {
    ++spawned;
    return std::nullopt;
  });
  EXPECT_EQ(spawned, 0);
  // Whatever the pass had counted for the two jobs must be given back, though no body ever ran.
  EXPECT_EQ(rig.shared->reopen_workers->load(), 0U);
  EXPECT_EQ(rig.entry(1).live_workers->load(), 0U);
  EXPECT_TRUE(wa.expired());
  EXPECT_TRUE(wb.expired());
}

TEST(SourceWatchdog, AWorkerThreadThatCannotStartReleasesTheSource) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  rig.mic(3, nullptr, t);
  base::testing::LogCapture logs(kTarget);
  run_source_watchdog(rig.shared, t, [](std::move_only_function<void()>) -> std::optional<std::string> {
    return "Resource temporarily unavailable";
  });
  EXPECT_EQ(logs.count("couldn't start watchdog reopen thread source=3 error=Resource temporarily unavailable"), 1U);
  EXPECT_FALSE(rig.entry(3).reopen_in_flight);
  // A thread that can't start is booked as a failed try, so the source waits the first patient
  // step of 2 s and isn't tried again at every pass.
  EXPECT_EQ(rig.entry(3).next_retry_at, t + 2 * kSecond);
  EXPECT_EQ(rig.shared->reopen_workers->load(), 0U);
}

TEST(SourceWatchdog, ParkedCapturesGoAtEightSeconds) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  auto old_feed = std::make_shared<CountFeed>();
  std::weak_ptr<CountFeed> old_one = old_feed;
  rig.shared->state.parked_sources.push_back({std::move(old_feed), spec::Camera{"a"}, t});
  // Parked 10 ms later, this one is 7.99 s old at the pass and must stay.
  rig.shared->state.parked_sources.push_back({std::make_shared<CountFeed>(), spec::Camera{"b"}, t + 10 * kMs});
  rig.pass(t + 8 * kSecond);
  ASSERT_EQ(rig.shared->state.parked_sources.size(), 1U);
  EXPECT_EQ(std::get<spec::Camera>(rig.shared->state.parked_sources[0].spec).device, "b");
  EXPECT_TRUE(old_one.expired());
}

TEST(SourceWatchdog, ACameraWithoutSignalIsRestartedThreeTimesThenLeftOpen) {
  Rig rig;
  const auto t = rig.clock.now_ns();
  rig.add(1, spec::Camera{"cam"}, std::make_shared<CountFeed>(), t);
  rig.shared->state.source_ids_by_name.clear();  // no graph: every camera is in use
  base::testing::LogCapture logs(kTarget);
  auto now = t;
  for (int i = 0; i < 6; ++i) {
    // Steps just past ten seconds from the last pass or from the camera's last progress, whichever
    // is later. That is also longer than the longest camera backoff of 5 s, so the retry time
    // never holds a pass back. The first three passes reopen, the fourth gives up, and the last
    // two must change nothing.
    now = std::max(now, rig.entry(1).camera_watch->last_progress) + 10 * kSecond + 1;
    rig.pass(now);
  }
  EXPECT_EQ(rig.opens.load(), 3);
  EXPECT_EQ(logs.count("why=the camera hasn't sent a frame yet"), 3U);
  EXPECT_EQ(logs.count("capture didn't deliver a picture (no signal); leaving session open until signal or "
                       "disconnect source=1 tries=3"),
            1U);
  const auto& e = rig.entry(1);
  EXPECT_TRUE(e.waiting_for_signal);
  EXPECT_TRUE(e.feed) << "the session stays open";
  EXPECT_FALSE(e.status_text);
}

// Notes the engine time of the first look at it, and stops the engine there.
class FirstLookFeed final : public PictureFeed {
 public:
  explicit FirstLookFeed(EngineShared& shared) : shared_(shared) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override { return std::nullopt; }
  FeedProgress progress() const override {
    // Zero means not looked at yet, so a later look in the same pass can't replace the first time.
    if (looked_at == 0) looked_at = shared_.clock->now_ns();
    // Ends the thread after this pass; without it the join in the test would never return.
    shared_.stop_requested = true;
    return {};
  }
  mutable std::atomic<std::uint64_t> looked_at{0};

 private:
  EngineShared& shared_;
};

TEST(WatchdogThread, APassComesAboutEverySecondAndSoonerWhenKicked) {
  for (const bool kick : {false, true}) {
    Rig rig;
    const auto t = rig.clock.now_ns();
    auto feed = std::make_shared<FirstLookFeed>(*rig.shared);
    rig.mic(1, feed, t);
    rig.shared->watchdog_kick = kick;
    // The test itself never moves the clock, so the time noted at the first look comes from the
    // thread's own waiting.
    std::thread watchdog([&] { run_watchdog_thread(rig.shared); });
    watchdog.join();
    EXPECT_TRUE(rig.shared->watchdog_done);
    EXPECT_FALSE(rig.shared->watchdog_kick) << "cleared before the pass";
    // A kick shortens the wait to 100 ms but not to nothing, as that is the least time between
    // passes.
    EXPECT_EQ(feed->looked_at.load() - t, kick ? 100 * kMs : kSecond) << kick;
  }
}

using testing::PaintedScreen;
using testing::wait_picture;

TEST(SourceWatchdogCaptures, ReopensACameraWhoseProcessDied) {
  std::atomic<int> opens{0};
  CaptureDevices devices;
  devices.cameras = [] { return std::vector<CameraEntry>{{"/dev/video0", "Test Camera"}}; };
  devices.camera_input = [&](const std::string& device, const std::vector<std::string>&) {
    // The spec asks for "Test Camera"; the opener must have looked that name up in the list and
    // passed on its device path.
    EXPECT_EQ(device, "/dev/video0");
    // The first FFmpeg ends after a third of a second, as a camera unplugged would.
    return std::vector<std::string>{"-f", "lavfi", "-i",
                                    opens++ == 0 ? "color=c=red:s=64x48:r=30:d=0.33" : "color=c=blue:s=64x48:r=30"};
  };
  testing::ManualClock clock;
  auto shared = std::make_shared<EngineShared>();
  shared->clock = &clock;
  shared->services.open_device = make_device_opener(devices);
  const spec::Camera camera{"Test Camera", 30, std::nullopt};

  auto feed = shared->services.open_device(camera, shared->state.params);
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  SourceEntry entry;
  entry.kind = SourceKind::Camera;
  entry.is_device = true;
  entry.spec = camera;
  entry.feed = *feed;
  shared->state.sources[5] = std::move(entry);

  std::optional<std::string> error;
  for (int i = 0; i < 500 && !error; ++i) {
    error = (*feed)->progress().error;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(error) << "the first camera process never ended";
  // 0.33 s at 30 frames a second makes about ten frames; asking for five leaves room for some that
  // didn't arrive.
  EXPECT_GE((*feed)->progress().delivered, 5U);

  // The clock hasn't moved since the start, so no stall can be due and the feed's error is the
  // reason for this reopen.
  run_source_watchdog(shared, clock.now_ns());
  // Waits for the second open and for its worker to end, since the new feed must be in the entry
  // before it is read below.
  for (int i = 0; i < 1000 && (shared->reopen_workers->load() != 0 || opens.load() < 2); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::shared_ptr<PictureFeed> reopened;
  {
    std::lock_guard lock(shared->lock);
    reopened = shared->state.sources.at(5).feed;
  }
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened, *feed);
  EXPECT_EQ(opens.load(), 2);
  std::optional<SourcePicture> picture;
  for (int i = 0; i < 500 && !picture; ++i) {
    picture = reopened->take_picture(0);
    if (!picture) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(picture);
  EXPECT_FALSE(reopened->progress().error);
}

TEST(SourceWatchdogCaptures, LeavesAStillWindowCaptureRunning) {
  PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  x.window(0, 0, 64, 48, 0x3366CC, "still");
  testing::ManualClock clock;
  auto shared = std::make_shared<EngineShared>();
  shared->clock = &clock;
  shared->services.open_device = make_device_opener();
  const spec::WindowCapture still{"Painter", "still", 0, false};
  auto feed = shared->services.open_device(still, shared->state.params);
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  (void)wait_picture(**feed);
  // A picture has been waited for by now, so this is about a capture that worked and then went
  // still, not one that never sent.
  SourceEntry entry;
  entry.kind = SourceKind::WindowCapture;
  entry.is_device = true;
  entry.spec = still;
  entry.feed = *feed;
  shared->state.sources[3] = std::move(entry);

  // Far past the stall time with no new picture: nothing changed, so nothing is wrong.
  for (int pass = 0; pass < 3; ++pass) run_source_watchdog(shared, clock.now_ns() + pass * 6 * kNanosPerSecond);
  EXPECT_EQ(shared->reopen_workers->load(), 0U);
  std::lock_guard lock(shared->lock);
  // The worker count alone would also be zero after a quick reopen had ended; the same feed still
  // in place shows that there was none.
  EXPECT_EQ(shared->state.sources.at(3).feed, *feed);
}

}  // namespace
}  // namespace corvalith::ziroraraz
