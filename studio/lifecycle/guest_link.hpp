// A remote guest admitted into the Studio: the link the Studio keeps while the
// guest's call lasts. The call itself (its ports, its receiving thread, the SDP
// file its media source reads) belongs to the guest's connection; the link owns it,
// and dropping the link ends the call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvalith::studio {

// Written by the guest's connection on its own threads, read on the window's.
struct GuestFlags {
  std::atomic<std::uint64_t> last_seen_ms{0};  // after the join; 0: no media yet
  std::atomic<bool> connected{false};
  std::atomic<bool> video{false};
  std::atomic<bool> audio{false};
  std::atomic<bool> closed{false};  // the call ended; the link goes at the next look
};

// Destroying it stops the guest's receiving thread, waits for it and removes the
// guest's SDP file.
class GuestConnection {
 public:
  virtual ~GuestConnection() = default;
};

struct GuestLink {
  std::string name;
  std::string source;  // the guest's media source in the collection
  std::unique_ptr<GuestConnection> connection;
  std::chrono::steady_clock::time_point joined_at;
  std::shared_ptr<const GuestFlags> flags;
};

// The guest's media arrived within the last 1.5 s.
[[nodiscard]] bool guest_link_active(const GuestLink& link, std::chrono::steady_clock::time_point now);

// Ends the calls on a thread of their own, so the window never waits for them; on
// this thread when none can start.
void end_guest_calls_apart(std::vector<GuestLink> links);

}  // namespace corvalith::studio
