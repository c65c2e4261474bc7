/*
 * Feeds made-up error reports to the two handlers and checks both the state they leave and the
 * lines they log. Each test captures a single log target, so the expected texts also pin the
 * wording and the level.
 */
#include "ziroraraz/audio/sound_stream_errors.hpp"

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"

namespace corvalith::ziroraraz {
namespace {

TEST(SoundStreamErrors, AnInputRecordsItsFirstLastingErrorAndOnlyNotesGlitches) {
  base::testing::LogCapture logs("ziroraraz::sound_in");
  CaptureShared shared;
  for (auto kind : {SoundStreamTrouble::Rerouted, SoundStreamTrouble::RealtimeRefused, SoundStreamTrouble::Xrun}) {
    on_input_stream_error(shared, {kind, "overrun"});
  }
  // Three glitches of different kinds leave no error text, yet each one gives its own debug line.
  EXPECT_EQ(capture_error_text(shared), std::nullopt);
  EXPECT_EQ(logs.count("debug a sound input glitched e=overrun"), 3U);
  on_input_stream_error(shared, {SoundStreamTrouble::Lost, "device unplugged"});
  // The second loss is still logged, which makes two warnings, but the recorded text stays that of
  // the unplugged device.
  on_input_stream_error(shared, {SoundStreamTrouble::Lost, "stream gone"});
  EXPECT_EQ(capture_error_text(shared), "it stopped (device unplugged)");
  EXPECT_EQ(logs.count("warning a sound input stopped e="), 2U);
}

TEST(SoundStreamErrors, MonitoringFollowsNewSpeakersCountsXrunsAndStopsOnAnythingElse) {
  base::testing::LogCapture logs("ziroraraz::monitor");
  MonitorStats stats;
  on_monitor_stream_error(stats, {SoundStreamTrouble::Xrun, "underrun"});
  EXPECT_EQ(stats.underruns.load(), 1U);
  EXPECT_TRUE(logs.lines().empty()) << "an under- or overrun isn't logged";
  on_monitor_stream_error(stats, {SoundStreamTrouble::Rerouted, "moved to headphones"});
  EXPECT_TRUE(stats.rerouted.load());
  // Checked before the Lost report below, since stopped is never cleared by the handler.
  EXPECT_FALSE(stats.stopped.load());
  EXPECT_TRUE(logs.contains("info monitoring follows the new speakers e=moved to headphones"));
  on_monitor_stream_error(stats, {SoundStreamTrouble::Lost, "sink gone"});
  EXPECT_TRUE(stats.stopped.load());
  EXPECT_TRUE(logs.contains("warning monitoring stopped: it's opened again e=sink gone"));
}

}  // namespace
}  // namespace corvalith::ziroraraz
