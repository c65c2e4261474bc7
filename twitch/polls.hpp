// Twitch's native polls: whether the channel may run one now (affiliates and
// partners with the poll scope), starting one within Twitch's limits, reading
// it and ending it. A missing-scope answer is remembered on the `Helix`, and
// a refusal about affiliate status forgets the cached broadcaster type.
#pragma once

#include <string>

#include "connector/connector.hpp"
#include "twitch/helix.hpp"
#include "twitch/helix_calls.hpp"

namespace corvalith::twitch {

[[nodiscard]] connector::PollLimits twitch_poll_limits();
[[nodiscard]] connector::NativePollState native_poll_state(const TwitchPoll& poll);

[[nodiscard]] async::Task<connector::PlatformPollCapability> poll_capability(const Helix& helix);
[[nodiscard]] connector::Op<connector::NativePollState> start_poll(const Helix& helix, std::string user_id,
                                                                  connector::NativePollSpec spec);
[[nodiscard]] connector::Op<std::optional<connector::NativePollState>> poll_status(const Helix& helix,
                                                                                  std::string user_id,
                                                                                  std::string poll_id);
[[nodiscard]] connector::Op<connector::NativePollState> end_poll(const Helix& helix, std::string user_id,
                                                                std::string poll_id);

}  // namespace corvalith::twitch
