/*
 * Runs the replay tasks against a Studio opened on a temporary folder, with the real engine
 * encoding a small 320x180 picture. Encoding and saving happen on other threads, so the tests poll
 * in 50 ms steps with an upper bound instead of expecting results at once. Written clips are
 * judged by probing them for a playable length. The last test calls start_replay_save directly
 * with one snapshot, so that it can choose the targets and hold one save open while others run.
 */
#include "studio/host/outputs/replay_tasks.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "store/durable/save_worker.hpp"
#include "store/studio/library.hpp"
#include "store/testing/file_text.hpp"
#include "store/testing/temp_folder.hpp"
#include "studio/host/changes/collection_tasks.hpp"
#include "studio/host/outputs/output_facts.hpp"
#include "studio/host/testing/studio_on_folder.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "studio/services/replay_save.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::studio {
namespace {

using namespace std::chrono_literals;

// One scene with a single colour source that fills the canvas. The item is shown only on the
// stream, which is what makes the split_visibility fact true in the budget check further down.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Fill",
   "settings":{"color":4278190335,"width":320,"height":180}},
  {"id":"scene","versioned_id":"scene","name":"Main",
   "settings":{"id_counter":1,"items":[{"name":"Fill","id":1,"visible":true,"corvalith_show":"stream"}]}}]})";

struct OpenStudio : testing::StudioOnFolder {
  // Handed to the Studio as record_folder; turning the buffer on creates it.
  std::filesystem::path replays = data.path() / "replays";

  // replay_mb is 0, so these buffers run with the fallback of 512. The seconds are a parameter so
  // that a test can go below the allowed range.
  explicit OpenStudio(std::uint32_t replay_seconds = 5) {
    open(kCollection, R"({"width":320,"height":180,"fps":30,"replay_mb":0,"replay_seconds":)" +
                          std::to_string(replay_seconds) + R"(,"record_folder":")" + replays.string() + "\"}");
  }
};

// Success and failure become one text, so a single comparison checks both which of the two came
// back and what it says.
std::string answer_text(const std::expected<json::Value, std::string>& a) {
  return a ? testing::text_of(*a) : "error: " + a.error();
}

std::optional<std::filesystem::path> first_replay(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    // The prefix is the one replay_request puts before the recordings' name pattern. A folder that
    // doesn't exist gives no entries, and so no file.
    if (e.path().filename().string().starts_with("Replay ")) return e.path();
  }
  return std::nullopt;
}

double played_seconds(const std::filesystem::path& file) {
  const auto probe = ziroraraz::testing::ffprobe(file);
  // A file that can't be probed yet gives -1, which callers treat as a reason to keep polling.
  if (!probe.is_object() || !probe.contains("format")) return -1;
  return ziroraraz::testing::number_of(probe["format"], "duration");
}

TEST(ReplayTasks, TheRequestComesFromTheSettings) {
  StudioSettings s;
  s.record_name = "%hh";
  s.replay_mb = 0;
  s.replay_format = "mkv";
  auto r = replay_request(s);
  EXPECT_EQ(r.name_pattern, "Replay %hh");
  EXPECT_EQ(r.megabytes, 512U);
  EXPECT_EQ(r.format, "mkv");
  s.replay_mb = 64;
  EXPECT_EQ(replay_request(s).megabytes, 64U);
}

TEST(ReplayTasks, WithoutAStudio) {
  StudioState state;
  // Turning on needs a stage while turning off doesn't. A save names the buffer and not the
  // Studio, because both of its conditions share one message.
  EXPECT_EQ(answer_text(set_replay_buffer(state, true)), "error: Start the Studio first.");
  EXPECT_EQ(answer_text(set_replay_buffer(state, false)), R"({"active":false})");
  EXPECT_EQ(answer_text(save_replay_buffer(state)), "error: The replay buffer is off: turn it on first.");
}

TEST(ReplayTasks, OnTwiceKeepsOneBufferAndASaveWritesAFileThatPlays) {
  OpenStudio studio;
  auto& state = studio.state;
  EXPECT_EQ(answer_text(save_replay_buffer(state)), "error: The replay buffer is off: turn it on first.");
  ASSERT_EQ(answer_text(set_replay_buffer(state, true)), R"({"active":true})");
  // An unchanged id shows that the second call returned early and didn't start another engine
  // output.
  const auto id = state.replay_buffer->id();
  ASSERT_EQ(answer_text(set_replay_buffer(state, true)), R"({"active":true})");
  EXPECT_EQ(state.replay_buffer->id(), id);

  // Some seconds kept, then saved in the background.
  std::expected<json::Value, std::string> saved = std::unexpected(std::string("not tried"));
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(50ms);
    // The first 30 rounds only wait, 30 * 50 ms = 1.5 s, so that the buffer has something to save.
    // Up to 70 tries follow, and the first success ends the loop.
    if (i < 30) continue;
    saved = save_replay_buffer(state);
    if (saved) break;
  }
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(answer_text(saved), R"({"file":null})");
  std::optional<std::filesystem::path> file;
  double seconds = -1;
  // The file can appear before it is complete, so finding it isn't enough: the loop goes on until
  // the probe reports a positive length, for 200 rounds at most.
  for (int i = 0; i < 200 && seconds <= 0; ++i) {
    std::this_thread::sleep_for(50ms);
    file = first_replay(studio.replays);
    if (file) seconds = played_seconds(*file);
  }
  ASSERT_TRUE(file);
  EXPECT_GT(seconds, 0.5) << file->string();
  // The buffer encodes as a recording would: at the settings' "high" quality.
  const auto options = ziroraraz::testing::x264_options(*file);
  EXPECT_EQ(std::ranges::count(options, "crf=16.0"), 1) << ::testing::PrintToString(options);

  // The budget facts see the working buffer and the item shown only on the stream.
  const auto facts = encode_budget(state, studio.data.path());
  EXPECT_TRUE(facts.replay_ok);
  EXPECT_TRUE(facts.split_visibility);
  EXPECT_FALSE(facts.vertical_on);
  EXPECT_EQ(facts.settings.replay_seconds, 5U);

  EXPECT_EQ(answer_text(set_replay_buffer(state, false)), R"({"active":false})");
  // Turning off has to empty the slot itself, beyond answering false; the save after it is refused
  // for that reason.
  EXPECT_FALSE(state.replay_buffer);
  EXPECT_EQ(answer_text(save_replay_buffer(state)), "error: The replay buffer is off: turn it on first.");
}

TEST(ReplayTasks, ASaveThatCantBeWrittenIsRememberedUntilTheBufferStartsAgain) {
  OpenStudio studio;
  auto& state = studio.state;
  ASSERT_EQ(answer_text(set_replay_buffer(state, true)), R"({"active":true})");
  std::expected<json::Value, std::string> saved = std::unexpected(std::string("not tried"));
  bool folder_taken = false;
  for (int i = 0; i < 100 && !saved; ++i) {
    std::this_thread::sleep_for(50ms);
    if (i < 30) continue;
    // Swapped only once, and only after the buffer was turned on, since turning it on needs a
    // usable folder. The save that follows still starts, and its failure comes later from the
    // writer.
    if (!folder_taken) {
      // A plain file where the folder was: the clip has nowhere to go.
      std::filesystem::remove_all(studio.replays);
      store::testing::write_plain(studio.replays, "not a folder");
      folder_taken = true;
    }
    saved = save_replay_buffer(state);
  }
  ASSERT_TRUE(saved) << saved.error();
  std::optional<std::string> error;
  for (int i = 0; i < 200 && !error; ++i) {
    std::this_thread::sleep_for(50ms);
    // The save was accepted, so the failure can't come back through its answer; it is read from
    // the shared status.
    error = state.replay_saves->error();
  }
  ASSERT_TRUE(error) << "the failed save is kept for the status";
  EXPECT_FALSE(error->empty());
  EXPECT_TRUE(state.replay_buffer->active()) << "the buffer itself goes on";

  // The plain file has to go first, or turning the buffer on would fail at making the folder.
  std::filesystem::remove(studio.replays);
  ASSERT_EQ(answer_text(set_replay_buffer(state, false)), R"({"active":false})");
  ASSERT_EQ(answer_text(set_replay_buffer(state, true)), R"({"active":true})");
  EXPECT_FALSE(state.replay_saves->error()) << "a new buffer starts clean";
}

TEST(ReplayTasks, SecondsOutsideTheirRangeStartNothing) {
  // 4 is just below the lowest allowed value of 5, so this checks the edge of the range.
  OpenStudio studio(4);
  EXPECT_EQ(answer_text(set_replay_buffer(studio.state, true)), "error: seconds: 5 to 21600.");
  EXPECT_FALSE(studio.state.replay_buffer);
}

// Every thread of this process with that name as the system keeps it.
int threads_named(std::string_view name) {
  int n = 0;
  std::error_code ec;
  // Linux lists one folder per thread here, and its comm file holds the thread's name followed by
  // a newline. The kernel keeps at most 15 characters of a name; "cv-replay-save" has 14, so it
  // can be compared whole.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    auto comm = store::testing::read_all(task.path() / "comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    if (comm == name) ++n;
  }
  return n;
}

template <class Done>
bool poll_until(Done done) {
  // Up to 1200 * 50 ms = 60 s, with one last try after the final sleep. A condition that holds
  // early returns at once, so the long bound costs time only when a test fails.
  for (int i = 0; i < 1200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// A save into a pipe nobody reads can't get past opening its file: the caller has
// its answer long before, and the saves after it finish on their own threads.
TEST(ReplayTasks, SavesWriteOnThreadsOfTheirOwnAndTheLastOfEachKindStays) {
  OpenStudio studio;
  auto& state = studio.state;
  ASSERT_EQ(answer_text(set_replay_buffer(state, true)), R"({"active":true})");
  auto engine = running_engine(*state.stage);
  ASSERT_TRUE(engine);
  std::optional<ziroraraz::ReplaySnapshot> snapshot;
  ASSERT_TRUE(poll_until([&] {
    auto s = (*engine)->save_replay(state.replay_buffer->id());
    // More than 30 pictures at 30 fps is over a second of video, which leaves room for the 0.5 s
    // length check below.
    if (s && s->video_packets.size() > 30) snapshot = std::move(*s);
    return snapshot.has_value();
  }));

  store::testing::TempFolder dir;
  const auto pipe = dir.path() / "held.mkv";
  // Opening a named pipe for writing blocks until someone opens it for reading, which holds this
  // save at its first step for as long as the test wants.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto status = std::make_shared<ReplaySaveStatus>();
  // The snapshot is passed without being moved, because the two saves below need it as well.
  ASSERT_TRUE(start_replay_save(*snapshot, pipe, status));
  // Exactly one such thread shows that the held save is running; the status must stay empty while
  // it is.
  ASSERT_TRUE(poll_until([] { return threads_named("cv-replay-save") == 1; }));
  EXPECT_FALSE(status->saved());
  EXPECT_FALSE(status->error());

  const auto missing = dir.path() / "no folder" / "r.mkv";
  // The parent folder was never made, so this save fails while the first one still waits. Its
  // error arriving at all shows that saves don't queue behind each other.
  ASSERT_TRUE(start_replay_save(*snapshot, missing, status));
  ASSERT_TRUE(poll_until([&] { return status->error().has_value(); }));
  EXPECT_NE(status->error()->find(missing.string()), std::string::npos) << *status->error();
  EXPECT_FALSE(status->saved()) << "a failure names no file";

  const auto file = dir.path() / "r.mkv";
  ASSERT_TRUE(start_replay_save(*snapshot, file, status));
  ASSERT_TRUE(poll_until([&] { return status->saved() == file; }));
  EXPECT_GT(played_seconds(file), 0.5);
  EXPECT_NE(status->error()->find(missing.string()), std::string::npos) << "a success leaves the last failure";
  EXPECT_TRUE(poll_until([] { return threads_named("cv-replay-save") == 1; })) << "the save into the pipe still waits";

  // Reading the pipe to its end lets the held save finish, one way or the other.
  const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(poll_until([&] {
    char buffer[65536];
    ssize_t got = 0;
    // Emptying the pipe keeps the writer from stalling on a full one. A read gives 0 without a
    // writer and -1 while there is nothing to read; both end this inner loop, so the thread count
    // gets checked on each round.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    }
    return threads_named("cv-replay-save") == 0;
  }));
  ::close(fd);
  EXPECT_TRUE(status->saved());
}

}  // namespace
}  // namespace corvalith::studio
