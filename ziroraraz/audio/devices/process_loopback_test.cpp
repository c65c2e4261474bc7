/*
 * Checks the capture of one app against a private sound server, with real paplay processes as the
 * apps. Tones of different pitch and level are played together, and the captured samples go
 * through sox to show which of them was heard. The remaining tests cover the refusals, a server
 * that can't be reached, the climb through parent processes and the rule that the first failure
 * stays. The sound tests need sox and paplay to be installed.
 */
#include "ziroraraz/audio/devices/process_loopback.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ziroraraz/audio/devices/pulse_test_support.hpp"
#include "ziroraraz/audio/devices/sound_capture.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

// Writes four seconds of a stereo sine at 48 kHz, the capture's own rate, and returns the file's
// path.
std::string make_tone(const std::string& dir, const std::string& name, int hz, double volume) {
  const std::string path = dir + "/" + name + ".wav";
  EXPECT_EQ(std::system(("sox -n -r 48000 -c 2 " + path + " synth 4 sine " + std::to_string(hz) + " vol " +
                         std::to_string(volume)).c_str()),
            0);
  return path;
}

// A short latency makes the null sink hand out sound in small pieces, as speakers do.
pid_t play(const std::string& file) {
  return start_command("paplay --latency-msec=20 --device=" + std::string(kNullSink) + " " + file);
}

// Waits until the process's playback stream is there.
std::expected<std::unique_ptr<ProcessLoopback>, std::string> activate_when_playing(std::uint32_t pid) {
  auto r = activate_process_loopback(LoopbackMode::IncludeTree, pid);
  // A player needs a moment before its stream is listed, and until then activation fails. 100
  // tries with 20 ms between them allow at least 2 s.
  for (int i = 0; i < 100 && !r; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r = activate_process_loopback(LoopbackMode::IncludeTree, pid);
  }
  return r;
}

TEST(ProcessLoopback, HearsOnlyTheChosenAppWhileAnotherPlaysToo) {
  PulseServer server;
  ASSERT_TRUE(server.ready()) << "the test's sound server didn't start";
  const pid_t wanted = play(make_tone(server.dir(), "low", 440, 0.5));
  const pid_t other = play(make_tone(server.dir(), "high", 3000, 0.3));
  // Both streams must exist before the capture starts, or hearing just one tone would prove
  // nothing.
  ASSERT_TRUE(activate_when_playing(static_cast<std::uint32_t>(other)));
  ASSERT_TRUE(activate_when_playing(static_cast<std::uint32_t>(wanted)));

  auto cap = capture_sound_input(sound_target::App{static_cast<std::uint32_t>(wanted)});
  ASSERT_TRUE(cap) << cap.error().text;
  EXPECT_EQ(cap->exclusion, 1);
  std::vector<CapturedSound> blocks;
  // 30 blocks of 10 ms are 300 ms of sound, waited for during at least 3 s at most 150 rounds of
  // 20 ms.
  for (int i = 0; i < 150 && blocks.size() < 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto more = drain_capture_sound(*cap->shared);
    blocks.insert(blocks.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  ASSERT_GE(blocks.size(), 30U) << capture_error_text(*cap->shared).value_or("");
  const std::string raw = server.dir() + "/captured.raw";
  {
    std::ofstream f(raw, std::ios::binary);
    for (const auto& b : blocks)
      f.write(reinterpret_cast<const char*>(b.samples.data()), static_cast<std::streamsize>(b.samples.size() * 4));
  }
  // The samples are read back as raw 32-bit floats, and the left channel alone is measured.
  const std::string stats = run_and_read("sox -t f32 -r 48000 -c 2 " + raw + " -n remix 1 stat");
  // A leak of the other tone would raise the peak towards 0.5 + 0.3 = 0.8 and pull the rough
  // frequency up from 440 towards 3,000.
  EXPECT_NEAR(sox_stat(stats, "Maximum amplitude:"), 0.5, 0.05) << stats;
  EXPECT_NEAR(sox_stat(stats, "Rough   frequency:"), 440, 30) << stats;

  // The app closing its stream ends the capture with a reason the watchdog sees.
  stop_command(wanted);
  // The failure is noted on the capture's thread, so it is polled for, here for about 2 s.
  for (int i = 0; i < 100 && !capture_error_text(*cap->shared); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(capture_error_text(*cap->shared), "the app's sound stopped (its stream ended)");
  stop_command(other);
}

TEST(ProcessLoopback, AppsWithoutSoundAndLeavingOurselvesOutGiveTheirReasons) {
  PulseServer server;
  ASSERT_TRUE(server.ready());
  const auto pid = static_cast<std::uint32_t>(::getpid());
  // The test process itself plays nothing, so this request gets as far as searching the listed
  // streams. The two below are answered before any connection is made.
  EXPECT_EQ(activate_process_loopback(LoopbackMode::IncludeTree, pid).error(),
            "the app's sound couldn't be opened (the app plays no sound)");
  EXPECT_EQ(activate_process_loopback(LoopbackMode::IncludeTree, 0).error(), "the app's sound couldn't be opened");
  EXPECT_EQ(activate_process_loopback(LoopbackMode::ExcludeTree, pid).error(),
            "this system can't leave the program's own sound out");
}

TEST(ProcessLoopback, TheServerMissingIsReported) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/corvalith-no-server", 1);
  const auto r = activate_process_loopback(LoopbackMode::IncludeTree, static_cast<std::uint32_t>(::getpid()));
  ::unsetenv("PULSE_SERVER");
  // The variable is already unset here, because a failing ASSERT leaves the test at once and later
  // tests would inherit the bad address.
  ASSERT_FALSE(r);
  // Only the opening is compared; the reason in parentheses is PulseAudio's own text.
  EXPECT_TRUE(r.error().starts_with("the sound server can't hear one app here (")) << r.error();
}

TEST(ProcessLoopback, ProcessTreesFollowParentsAndTheFirstFailureIsKept) {
  const auto self = static_cast<std::uint32_t>(::getpid());
  EXPECT_TRUE(in_process_tree(self, self));
  EXPECT_TRUE(in_process_tree(self, static_cast<std::uint32_t>(::getppid())));
  // Descent runs one way: a parent isn't part of its child's tree.
  EXPECT_FALSE(in_process_tree(static_cast<std::uint32_t>(::getppid()), self));
  // No process has this number, so there is no stat file to read and the climb ends with no.
  EXPECT_FALSE(in_process_tree(999'999'999, self));

  CaptureShared shared;
  EXPECT_TRUE(note_first_failure(shared, "first"));
  EXPECT_FALSE(note_first_failure(shared, "second"));
  EXPECT_EQ(capture_error_text(shared), "first");
}

}  // namespace
}  // namespace corvalith::ziroraraz
