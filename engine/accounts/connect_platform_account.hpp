// The Connect button of a platform account: starts a sign-in and answers at
// once with what the page shows the user, a code to type on Twitch's page or
// an address to open in the browser. The sign-in goes on in a task of its
// own that reports its outcome as a notice; nothing here waits for it or
// keeps a pending sign-in.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "core/model/platform.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

namespace sign_in_start {
struct DeviceCode {
  std::string user_code;         // exactly as Twitch sent it
  std::string verification_url;  // where the user types it
  std::int64_t expires_at = 0;   // Unix ms
};
CORVALITH_JSON_RECORD(DeviceCode);
struct Browser {
  std::string url;
};
CORVALITH_JSON_RECORD(Browser);
}  // namespace sign_in_start

// Written with its "flow": "device_code" or "browser".
struct SignInStart : std::variant<sign_in_start::DeviceCode, sign_in_start::Browser> {
  using variant::variant;
};
CORVALITH_JSON_UNION(SignInStart);

// Twitch: a device code; YouTube: Google's address. Kick and Facebook sign in
// through the relay, which this build has not; tips and the program itself
// have no sign-in (invalid).
[[nodiscard]] async::Task<EngineResult<SignInStart>> connect_platform_account(EngineRef engine,
                                                                              core::Platform platform);

}  // namespace corvalith::engine
