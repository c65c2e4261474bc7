#include "engine/bus/credits_frames.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

// What writing the whole roll as a value gives, byte for byte.
std::string written_whole(std::uint64_t seq, const core::CreditsRoll& roll) {
  json::Value state = json::Value::object();
  state["credits"] = json::to_value(roll);
  return *build_state_frame(overlay_target::All{}, seq, state).frame;
}

TEST(CreditsFrame, EveryRollWritesAsTheWholeValueWould) {
  core::CreditsRoll full;
  full.started_at = 1'700'000'000'000;
  full.followers = {{"Ann", core::Platform::Twitch}, {"Bo \"b\"", core::Platform::Kick}};
  full.subs = {{"Cy", 3, 1, core::Platform::Youtube}};
  full.gifters = {{"Di", 5, core::Platform::Twitch}};
  full.tippers = {{"Ed", {core::Money{500, "USD"}, core::Money{20, "EUR"}}, 100, 0, 2, core::Platform::Tips}};
  full.raiders = {{"Fa", 40, core::Platform::Twitch}};
  full.mods = {{"Gu", core::Platform::Twitch}};
  core::CreditsRoll grown = full;  // an entry changed in place and one added, as a tip and a follow do
  grown.tippers[0].amounts[0].minor += 250;
  grown.followers.push_back({"Hu", core::Platform::Twitch});
  core::CreditsRoll shrunk = grown;  // a list shorter than the one before
  shrunk.followers.erase(shrunk.followers.begin());

  // In this order, so texts kept from one roll meet the next.
  const core::CreditsRoll rolls[] = {core::CreditsRoll{}, full, grown, shrunk, core::CreditsRoll{}};
  std::uint64_t seq = 7;
  CreditsTexts texts;
  for (const core::CreditsRoll& roll : rolls) {
    EXPECT_EQ(*build_credits_frame(texts, seq, roll).frame, written_whole(seq, roll));
    ++seq;
  }
}

}  // namespace
}  // namespace corvalith::engine
