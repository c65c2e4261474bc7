// Serving a listener: one task per connection, HTTP/1.1 with keep-alive and
// WebSocket upgrades, size limits on every head and body before it is read,
// time limits for slow clients, caps on open connections (past them the
// oldest one waiting for a request is closed), and the lingering close: a connection closed
// after an answer while the peer may still be sending is half-closed and
// drained (1 s at most, 200 ms idle, 64 drains at once) so the peer reads the
// whole answer instead of a reset.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "server/http/connection_table.hpp"
#include "server/http/listener.hpp"
#include "server/http/router.hpp"

namespace corvalith::server {

struct ServeLimits {
  std::size_t header_bytes = 16 * 1024;                 // request line and fields; past it 431
  std::size_t header_fields = 100;                      // fields of one head; past it 431
  std::chrono::milliseconds header_time{10'000};        // to send a whole head once it has begun
  std::chrono::milliseconds idle_time{75'000};          // keep-alive wait for the next request
  std::chrono::milliseconds body_idle_time{30'000};     // between two pieces of a body
  // A whole body's time: this, plus its size limit at the slowest rate below,
  // so that a trickle cannot hold a connection for ever.
  std::chrono::milliseconds body_time{10'000};
  std::uint64_t body_bytes_per_second = 64 * 1024;
  std::chrono::milliseconds write_idle_time{30'000};    // for the peer to take one piece of an answer
  std::size_t websocket_message_bytes = 1024 * 1024;
  // None: from the descriptor limit, which serving raises first.
  std::optional<ConnectionCaps> connections;
};

// How long a body of at most `limit` bytes may take in all.
std::chrono::milliseconds body_deadline(const ServeLimits& limits, std::uint64_t limit);

inline constexpr std::size_t kLingeringDrains = 64;
inline constexpr std::chrono::milliseconds kDrainTotal{1000};
inline constexpr std::chrono::milliseconds kDrainIdle{200};

// Accepts until the task is stopped; each connection is served on a task of
// its own with `app`. Ends with an error only when accepting cannot go on.
async::Task<void> serve_connections(TcpListener listener, std::shared_ptr<const Handler> app,
                                    std::shared_ptr<async::Semaphore> drains, ServeLimits limits = {});

}  // namespace corvalith::server
