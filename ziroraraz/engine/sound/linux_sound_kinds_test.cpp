// A collection saved by OBS on Linux names its sound sources by the sound server's
// kinds: they reach the mix and its meters, on a sound server of the test's own
// whose null sink plays a tone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "base/testing/within.hpp"
#include "ziroraraz/audio/devices/pulse_test_support.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace std::chrono_literals;

using base::testing::within;

TEST(LinuxSoundKinds, TheSoundServersMicrophoneAndDesktopKindsHearATonePlayedIntoTheSink) {
  testing::PulseServer server;
  ASSERT_TRUE(server.ready()) << "the test's sound server didn't start";
  // The microphone is the sink's monitor by name; one desktop source names the same
  // monitor, the other takes the default speakers (the null sink).
  auto engine = testing::start_small_engine({}, R"({"current_program_scene":"S","sources":[
    {"id":"pulse_input_capture","name":"Mic","settings":{"device_id":"corvalith_null.monitor"}},
    {"id":"pulse_output_capture","name":"Named","settings":{"device_id":"corvalith_null.monitor"}},
    {"id":"pulse_output_capture","name":"Desktop","settings":{"device_id":"default"}},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Mic","id":1},{"name":"Named","id":2},
                                                  {"name":"Desktop","id":3}]}}]})");
  ASSERT_TRUE(engine);

  const std::string tone = server.dir() + "/tone.wav";
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 " + tone + " synth 30 sine 1000 vol 0.5").c_str()), 0);
  const pid_t player = testing::start_command("paplay --device=" + std::string(testing::kNullSink) + " " + tone);
  ASSERT_GT(player, 0);
  for (const std::string name : {"Mic", "Named", "Desktop"}) {
    const auto id = engine->source_id_by_name(name);
    ASSERT_TRUE(id) << name;
    float peak = -1000;
    EXPECT_TRUE(within(15s,
                       [&] {
                         const auto levels = engine->source_levels(*id, 0);
                         if (levels) peak = levels->peak_left_db;
                         return levels && levels->peak_left_db > -20;
                       }))
        << name << "'s meter stays at " << peak << " dB";
  }
  testing::stop_command(player);
}

}  // namespace
}  // namespace corvalith::ziroraraz
