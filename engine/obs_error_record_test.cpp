/*
 * Checks the mapping from OBS failures to error records as a table: each case pairs a failure with
 * the code, message and hint it must give. The texts are spelled out here instead of being taken
 * from the constants the mapping uses, so rewording one of those fails the test as well.
 */
#include "engine/obs_error_record.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

// Of the four cases that carry OBS's own text, only the one with the lower-case phrase gives the
// stream key code. The empty text shows that the prefix is added regardless and that the refused
// code is the fallback.
TEST(ObsErrorRecord, EveryFailureIsA422WithItsCodeAndWords) {
  struct Case {
    obs::ObsError error;
    const char* code;
    std::string message;
    const char* hint;
  };
  const std::string unreachable =
      "OBS isn't running, or its WebSocket server is off (Tools \u2192 WebSocket Server Settings).";
  const std::string password =
      "OBS refused the password. Copy it from Tools \u2192 WebSocket Server Settings \u2192 Show Connect Info.";
  const char* key_hint = "In OBS open Settings, Stream and connect your account or paste the stream key.";
  const char* refused_hint = "Check the name in OBS, or pick it again in Studio.";
  const Case cases[] = {
      {obs::obs_error::Unreachable{}, "obs_unreachable", unreachable,
       "Open OBS on this computer, then check Settings, OBS."},
      {obs::obs_error::SignInNeeded{}, "obs_password", password, "Open Settings, OBS and use the details OBS shows."},
      {obs::obs_error::Other{"no stream key set"}, "obs_no_stream_key", "OBS answered with an error: no stream key set",
       key_hint},
      // The test is case-sensitive: capitals are another text.
      {obs::obs_error::Other{"Stream key missing"}, "obs_refused", "OBS answered with an error: Stream key missing",
       refused_hint},
      {obs::obs_error::Other{""}, "obs_refused", "OBS answered with an error: ", refused_hint},
      {obs::obs_error::Other{"OBS has no scene called \"Live\"."}, "obs_refused",
       "OBS answered with an error: OBS has no scene called \"Live\".", refused_hint},
  };
  for (const auto& c : cases) {
    // All cases share one assertion, so the message is what names the failing one in the report.
    SCOPED_TRACE(c.message);
    const auto r = describe_obs_error(c.error);
    EXPECT_EQ(r, (ErrorRecord{ErrorKind::Unavailable, c.code, c.message, std::string(c.hint)}));
  }
}

}  // namespace
}  // namespace corvalith::engine
