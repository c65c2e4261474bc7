// A microphone in the engine whose device goes away and comes back: its input opens
// itself again, with no help from the Studio, on a sound server of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/testing/log_capture.hpp"
#include "base/testing/within.hpp"
#include "ziroraraz/audio/devices/pulse_test_support.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/small_engine_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace std::chrono_literals;

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

using base::testing::within;

TEST(SoundInputInEngine, AMicrophoneOpensAgainByItselfWhenItsDeviceComesBack) {
  testing::PulseServer server;
  ASSERT_TRUE(server.ready());
  base::testing::LogCapture log("ziroraraz::sound");

  auto started = testing::start_small_engine({}, R"({"current_program_scene":"S","sources":[
    {"id":"wasapi_input_capture","name":"Mic","settings":{"device_id":"corvalith_null.monitor"}},
    {"id":"scene","name":"S","settings":{"items":[{"name":"Mic","id":1}]}}]})");
  ASSERT_TRUE(started);

  // The only device goes (no other one to move the stream to), then comes back: the
  // first try finds nothing, the next one, 2 s later, opens it again.
  ASSERT_EQ(std::system("pactl unload-module module-null-sink"), 0);
  EXPECT_TRUE(within(3s, [&] { return log.contains("a sound stopped: it's started again"); }));
  EXPECT_TRUE(within(3s, [&] { return log.contains("a sound didn't start again; it's tried later"); }));
  ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=corvalith_null rate=48000 channels=2 >/dev/null"), 0);
  EXPECT_TRUE(within(4s, [&] { return log.contains("a sound started again"); }));
  EXPECT_TRUE(within(2s, [&] { return !run("pactl list short source-outputs").empty(); }));
}

}  // namespace
}  // namespace corvalith::ziroraraz
