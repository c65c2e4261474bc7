/*
 * Checks the exact JSON text of a server that failed to listen, and the null error of a default
 * status.
 */
#include "engine/obsws/remote_control_status.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::engine {
namespace {

TEST(RemoteControlStatus, ABindFailureIsNotListeningWithItsReasonAndAStoppedServerHasANullError) {
  // Members not named here keep their defaults, so lan and listening are false and clients is 0 in
  // the expected text.
  const RemoteControlStatus failed{.enabled = true, .port = 4455, .has_password = true, .error = "port 4455 is in use"};
  EXPECT_EQ(json::value_to_text(remote_control_status_to_json(failed)),
            R"({"clients":0,"enabled":true,"error":"port 4455 is in use","has_password":true,"lan":false,)"
            R"("listening":false,"port":4455})");
  EXPECT_TRUE(remote_control_status_to_json(RemoteControlStatus{}).at("error").is_null());
}

}  // namespace
}  // namespace corvalith::engine
