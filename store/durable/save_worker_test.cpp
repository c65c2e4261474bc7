/*
 * Exercises the process-wide save queue with real files and its real worker thread. Tests that
 * need jobs to pile up park the worker inside a writer that waits on a future, queue their work,
 * check what readers and waits see, then let it go and wait for the queue to empty before looking
 * at the disk. Others drive failing or throwing writers and collect what the listener is told.
 * Queue and listener outlive each test, so the worker has to be released and the listener removed.
 */
#include "store/durable/save_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>

#include "base/testing/log_capture.hpp"
#include "store/durable/durable.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"

namespace corvalith::store {
namespace {

using testing::read_all;
using testing::write_plain;

using namespace std::chrono_literals;

SaveJob save_of(std::string bytes, SaveWriter writer = default_save_writer()) {
  return SaveJob{SaveJob::Save{std::move(bytes), std::move(writer)}};
}

SaveJob removal() { return SaveJob{SaveJob::Remove{}}; }

// Keeps the one worker busy with a save of its own until released, so that
// what a test queues meanwhile is all pending when the worker comes back.
class WorkerHold {
 public:
  // Returns once the worker is inside this writer. hold.json itself stays pending meanwhile, so
  // waits for the whole queue count it too.
  explicit WorkerHold(const std::filesystem::path& folder) {
    // Shared, because std::function needs a copyable writer and a promise can't be copied.
    auto entered = std::make_shared<std::promise<void>>();
    auto released = release_.get_future().share();
    std::future<void> in = entered->get_future();
    enqueue_save(folder / "hold.json", save_of("{}", [entered, released](const auto&, std::string_view) -> IoStatus {
                   entered->set_value();
                   released.wait();
                   return {};
                 }));
    in.wait();
  }
  // Frees the worker at the end of the block, also when a failed assertion leaves it early.
  ~WorkerHold() { release(); }
  void release() {
    if (!released_) release_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> release_;
  bool released_ = false;
};

// A writer that counts its calls and writes through the real durable save.
struct CountingWriter {
  // Copies of the writer made by the queue add to the same count.
  std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
  SaveWriter writer() const {
    return [calls = calls](const std::filesystem::path& p, std::string_view b) {
      ++*calls;
      return save_file_with_bak(p, b);
    };
  }
};

TEST(SaveQueue, SavesQueuedBeforeTheWorkerRunsCollapseIntoOneWriteOfTheNewest) {
  testing::TempFolder dir;
  const auto p = dir.path() / "doc.json";
  write_plain(p, "{\"v\":0}");
  CountingWriter counter;
  {
    WorkerHold hold(dir.path());
    enqueue_save(p, save_of("{\"v\":1}", counter.writer()));
    // save_path_key drops the ".", so this replaces the entry above instead of adding one.
    enqueue_save(dir.path() / "." / "doc.json", save_of("{\"v\":2}", counter.writer()));  // the same file
    // Readers see the queued bytes while the disk still holds the old ones.
    EXPECT_EQ(pending_save_contents(p).value_or("?"), "{\"v\":2}");
    EXPECT_EQ(read_all(p), "{\"v\":0}");
    EXPECT_FALSE(queued_save_state(p));
  }
  ASSERT_TRUE(wait_for_saves(10s));
  // Both enqueues left an order element; the second finds no entry and writes nothing.
  EXPECT_EQ(*counter.calls, 1);
  EXPECT_EQ(read_all(p), "{\"v\":2}");
  // The backup is the file as it stood before the one write; version 1 never reached the disk.
  EXPECT_EQ(read_all(bak_path(p)), "{\"v\":0}");
}

TEST(SaveQueue, ASaveQueuedWhileItsFileIsWrittenIsWrittenNext) {
  testing::TempFolder dir;
  const auto p = dir.path() / "doc.json";
  auto entered = std::make_shared<std::promise<void>>();
  std::promise<void> release;
  auto released = release.get_future().share();
  auto calls = std::make_shared<std::atomic<int>>(0);
  SaveWriter slow_first = [=](const std::filesystem::path& path, std::string_view b) {
    // Holds the first write only; the second passes straight through, as entered can be set just
    // once.
    if (++*calls == 1) {
      entered->set_value();
      released.wait();
    }
    return save_file_with_bak(path, b);
  };
  std::future<void> in = entered->get_future();
  enqueue_save(p, save_of("{\"v\":1}", slow_first));
  in.wait();
  // The first job's entry is replaced while its bytes are being written. Its sequence no longer
  // matches at the end of that step, so the entry stays and the new order element writes it.
  enqueue_save(p, save_of("{\"v\":2}", slow_first));
  release.set_value();
  ASSERT_TRUE(wait_for_saves(10s));
  EXPECT_EQ(*calls, 2);
  EXPECT_EQ(read_all(p), "{\"v\":2}");
  EXPECT_EQ(read_all(bak_path(p)), "{\"v\":1}");
}

TEST(SaveQueue, TheNewestOfASaveAndARemovalDecides) {
  testing::TempFolder dir;
  const auto gone = dir.path() / "gone.json";
  const auto kept = dir.path() / "kept.json";
  for (const auto& p : {gone, kept}) {
    write_plain(p, "{\"old\":true}");
    write_plain(bak_path(p), "{\"older\":true}");
  }
  CountingWriter counter;
  {
    WorkerHold hold(dir.path());
    enqueue_save(gone, save_of("{\"new\":true}", counter.writer()));
    enqueue_save(gone, removal());
    enqueue_save(kept, removal());
    enqueue_save(kept, save_of("{\"new\":true}", counter.writer()));
    EXPECT_TRUE(queued_save_state(gone));
    EXPECT_FALSE(queued_save_state(kept));
    EXPECT_EQ(pending_save_contents(gone).error(), std::errc::no_such_file_or_directory);
  }
  ASSERT_TRUE(wait_for_saves(10s));
  EXPECT_EQ(*counter.calls, 1);  // only the kept file's save
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_FALSE(std::filesystem::exists(bak_path(gone)));
  EXPECT_EQ(read_all(kept), "{\"new\":true}");
  // The removal was dropped unrun: had it run, the old contents would be gone and couldn't have
  // become the backup.
  EXPECT_EQ(read_all(bak_path(kept)), "{\"old\":true}");
}

TEST(SaveQueue, WaitingWithALimit) {
  testing::TempFolder dir;
  // Lets anything left by earlier tests drain, as the queue is shared.
  ASSERT_TRUE(wait_for_saves(10s));
  EXPECT_TRUE(wait_for_saves(0ns));
  const auto p = dir.path() / "doc.json";
  {
    WorkerHold hold(dir.path());
    enqueue_save(p, save_of("{}"));
    EXPECT_FALSE(wait_for_saves(0ns));
    EXPECT_FALSE(wait_for_saves(1ms));
    EXPECT_FALSE(wait_for_queued_save_for(p, 1ms));
    // Other paths being pending doesn't matter to a wait on one.
    EXPECT_TRUE(wait_for_queued_save_for(dir.path() / "other.json", 0ns));
  }
  EXPECT_TRUE(wait_for_queued_save_for(p, 10s));
  wait_for_queued_save(p);
  EXPECT_EQ(read_all(p), "{}");
}

TEST(SaveQueue, AQuitOnAStuckDiskGivesUpAndNamesWhatWasNotWritten) {
  testing::TempFolder dir;
  base::testing::LogCapture log("corvalith_store::durable");
  const auto p = dir.path() / "library.json";
  {
    WorkerHold hold(dir.path());
    enqueue_save(p, save_of("{}"));
    const auto left = finish_saves_at_quit(20ms);
    // The held save counts because its entry stays until its writer returns.
    ASSERT_EQ(left.size(), 2u);  // the held save and the library
    EXPECT_EQ(log.count("a queued save was not written before quit file=" + p.string()), 1u);
  }
  // Giving up took nothing off the queue: with the process still alive, the worker goes on and
  // writes the file.
  EXPECT_TRUE(finish_saves_at_quit(10s).empty());
  EXPECT_EQ(read_all(p), "{}");
}

// Collects notices; the listener runs on the worker thread.
struct Notices {
  std::mutex mutex;
  std::vector<SaveNotice> seen;
  void install() {
    // The listener points at this object, so it must be removed before the object goes away.
    set_save_listener([this](const SaveNotice& n) {
      std::lock_guard lock(mutex);
      seen.push_back(n);
    });
  }
  std::vector<SaveNotice> take() {
    std::lock_guard lock(mutex);
    // Emptied each time, so the next check sees just the notices since this one.
    return std::exchange(seen, {});
  }
};

TEST(SaveQueue, AFailureIsToldOnceAndTheNextSuccessIsToldToo) {
  testing::TempFolder dir;
  base::testing::LogCapture log("corvalith_store::durable");
  Notices notices;
  notices.install();
  const auto p = dir.path() / "doc.json";
  // The test changes this between saves, while the queue is empty and the worker isn't reading it.
  auto result = std::make_shared<std::error_code>(std::make_error_code(std::errc::no_space_on_device));
  SaveWriter flaky = [result](const std::filesystem::path& path, std::string_view b) -> IoStatus {
    if (*result) return std::unexpected(*result);
    return save_file_with_bak(path, b);
  };

  enqueue_save(p, save_of("{\"v\":1}", flaky));
  ASSERT_TRUE(wait_for_saves(10s));
  // The same error again: logged a second time, but the stored signature matches and no notice
  // follows.
  enqueue_save(p, save_of("{\"v\":2}", flaky));
  ASSERT_TRUE(wait_for_saves(10s));
  auto seen = notices.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, p);
  EXPECT_EQ(std::get<SaveNotice::Failed>(seen[0].outcome),
            (SaveNotice::Failed{ENOSPC, SaveErrorKind::StorageFull}));
  EXPECT_EQ(log.count("error a queued save failed after retrying"), 2u);
  // The failed bytes were dropped, not retried.
  EXPECT_FALSE(std::filesystem::exists(p));

  // Another kind of failure is news again.
  *result = std::make_error_code(std::errc::permission_denied);
  enqueue_save(p, save_of("{\"v\":3}", flaky));
  ASSERT_TRUE(wait_for_saves(10s));
  seen = notices.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::get<SaveNotice::Failed>(seen[0].outcome).kind, SaveErrorKind::PermissionDenied);

  *result = {};
  enqueue_save(p, save_of("{\"v\":4}", flaky));
  // This file had no failure to recover from, so its success adds no notice.
  enqueue_save(dir.path() / "unrelated.json", save_of("{}"));
  ASSERT_TRUE(wait_for_saves(10s));
  seen = notices.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SaveNotice::SavedAgain>(seen[0].outcome));
  EXPECT_EQ(read_all(p), "{\"v\":4}");
  set_save_listener({});
}

TEST(SaveQueue, AThrowingWriterFailsTheSaveAndARemovalMendsIt) {
  testing::TempFolder dir;
  Notices notices;
  notices.install();
  const auto p = dir.path() / "doc.json";
  enqueue_save(p, save_of("{}", [](const auto&, std::string_view) -> IoStatus { throw std::runtime_error("boom"); }));
  ASSERT_TRUE(wait_for_saves(10s));
  auto seen = notices.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::get<SaveNotice::Failed>(seen[0].outcome), (SaveNotice::Failed{std::nullopt, SaveErrorKind::Other}));
  EXPECT_EQ(save_stopped_unexpectedly().message(), "the save stopped unexpectedly");

  // Nothing is on disk to remove, yet a removal counts as done and clears the remembered failure.
  enqueue_save(p, removal());
  ASSERT_TRUE(wait_for_saves(10s));
  seen = notices.take();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SaveNotice::SavedAgain>(seen[0].outcome));
  set_save_listener({});
}

TEST(SaveQueue, AListenerMayQueueSavesAndThrow) {
  testing::TempFolder dir;
  const auto p = dir.path() / "doc.json";
  const auto note = dir.path() / "note.json";
  set_save_listener([note](const SaveNotice&) {
    // Works because the listener is called with no lock held. The note saves without an earlier
    // failure, so it brings no further notice.
    enqueue_save(note, save_of("{\"told\":true}"));
    throw std::runtime_error("listener trouble");
  });
  enqueue_save(p, save_of("{}", [](const auto&, std::string_view) -> IoStatus {
                 return std::unexpected(std::make_error_code(std::errc::io_error));
               }));
  // note.json is queued before the failed job's entry is erased, so the queue can't look empty in
  // between.
  ASSERT_TRUE(wait_for_saves(10s));
  EXPECT_EQ(read_all(note), "{\"told\":true}");
  set_save_listener({});
}

TEST(SaveQueue, ErrorKindsTheListenerTellsApart) {
  struct Case {
    std::error_code ec;
    SaveErrorKind want;
  };
  // save_stopped_unexpectedly has the value 1, EPERM among the system's codes, and is still Other
  // because its category differs.
  const Case cases[] = {
      {std::make_error_code(std::errc::no_such_file_or_directory), SaveErrorKind::NotFound},
      {std::make_error_code(std::errc::permission_denied), SaveErrorKind::PermissionDenied},
      {std::make_error_code(std::errc::operation_would_block), SaveErrorKind::WouldBlock},
      {std::make_error_code(std::errc::device_or_resource_busy), SaveErrorKind::ResourceBusy},
      {std::make_error_code(std::errc::no_space_on_device), SaveErrorKind::StorageFull},
      {std::error_code(EDQUOT, std::system_category()), SaveErrorKind::QuotaExceeded},
      {std::make_error_code(std::errc::io_error), SaveErrorKind::Other},
      {save_stopped_unexpectedly(), SaveErrorKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(save_error_kind(c.ec), c.want) << c.ec.message();
}

}  // namespace
}  // namespace corvalith::store
