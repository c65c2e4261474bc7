// The reach test of one destination before going live: the first steps a
// real connection of its kind takes, timed, then closed. RTMP and RTMPS stop
// after the handshake (the key is not sent), SRT once connected (the key is
// the stream id), RIST once the receiver answered an echo request (the key is
// its passphrase or login password), WHIP once the server answered the offer
// (the key is the bearer token). Every problem is a report, never an error.
//
//   ReachReport r = co_await test_reach("rtmp://live.example.com/app", key);
#pragma once

#include <chrono>
#include <string>

#include "base/async/task.hpp"
#include "golive/direct/direct_checks.hpp"
#include "golive/reach/reach_report.hpp"

namespace corvalith::golive {

inline constexpr auto kReachHandshakeLimit = std::chrono::seconds(10);

async::Task<ReachReport> test_reach(std::string address, std::string key);

// RTMP or RTMPS: the connect time once the server finished the handshake
// within `limit`.
async::Task<ReachReport> reach_rtmp(std::string address,
                                    std::chrono::milliseconds limit = kReachHandshakeLimit);

// srt:// and srtla://: the round trip measured while connecting, with
// latency advice from it.
async::Task<ReachReport> reach_srt(DirectDestination destination);

// The latency the address asks for: its first "latency" option in
// microseconds as written, 120 ms when absent or not a plain number.
[[nodiscard]] std::chrono::microseconds reach_configured_latency(const DirectTarget& target);

}  // namespace corvalith::golive
