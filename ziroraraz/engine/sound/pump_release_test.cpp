/*
 * Checks on which thread a value handed over for release is destroyed. Each test passes in a
 * Tracked, whose destructor puts its thread's name into a promise, and then waits on the matching
 * future. Vectors go off the calling thread at once, while a single stream does so only when a
 * PumpReleasingMark stands on the caller.
 */
#include "ziroraraz/engine/sound/pump_release.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace corvalith::ziroraraz {
namespace {

// Tells where it was released.
struct Tracked {
  explicit Tracked(std::shared_ptr<std::promise<std::string>> p) : where(std::move(p)) {}
  Tracked(Tracked&&) = default;
  ~Tracked() {
    // A moved-from Tracked holds a null pointer and stays silent, so one promise is set once
    // however often the value is moved; a second set_value would throw.
    if (!where) return;
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    where->set_value(name);
  }
  std::shared_ptr<std::promise<std::string>> where;
};

std::string here() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(PumpRelease, SoundsGoOffTheCallingThread) {
  auto released = std::make_shared<std::promise<std::string>>();
  auto where = released->get_future();
  std::vector<Tracked> sounds;
  sounds.emplace_back(released);
  release_off_pump_thread(std::move(sounds));
  ASSERT_EQ(where.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(where.get().ends_with("sound-drop"));
}

TEST(PumpRelease, StreamsGoOffOnlyFromThePumpsRelease) {
  auto in_place = std::make_shared<std::promise<std::string>>();
  auto in_place_where = in_place->get_future();
  release_sound_stream(Tracked(in_place));
  // A zero wait only looks at the future, so this passes only if the destructor has already run.
  ASSERT_EQ(in_place_where.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "without the mark it is released before the call returns";
  EXPECT_EQ(in_place_where.get(), here());

  auto off = std::make_shared<std::promise<std::string>>();
  auto off_where = off->get_future();
  {
    PumpReleasingMark mark;
    { PumpReleasingMark nested; }
    EXPECT_TRUE(pump_is_releasing()) << "an inner mark leaves the outer one standing";
    release_sound_stream(Tracked(off));
  }
  EXPECT_FALSE(pump_is_releasing());
  ASSERT_EQ(off_where.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(off_where.get().ends_with("sound-drop"));
}

}  // namespace
}  // namespace corvalith::ziroraraz
