// One obs-websocket session: the Hello with its challenge, identification
// with the password check and the wrong-password throttle, then the message
// loop that answers requests and batches, forwards the events the client
// subscribed to and closes when the server's settings change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "server/obsws/obsws_socket.hpp"

namespace corvalith::server {

struct ObswsSessionStart {
  std::unique_ptr<ObswsSocket> socket;
  std::string peer_ip;
  engine::EngineRef engine;
  std::string salt;
  std::string secret;
  std::uint64_t generation = 0;
  async::SemaphorePermit unidentified;
};

async::Task<void> obsws_session(ObswsSessionStart start);

// The task of one accepted connection: the upgrade, then the session; the
// connection permit is given back when it has ended.
async::Task<void> obsws_session_task(boost::asio::ip::tcp::socket socket, std::string peer_ip,
                                     engine::EngineRef engine, std::string salt, std::string secret,
                                     std::uint64_t generation, async::SemaphorePermit unidentified,
                                     async::SemaphorePermit connection);

// The RequestBatchResponse's d, or nothing when the settings changed while it
// ran (the session then closes with 4011).
[[nodiscard]] async::Task<std::optional<json::Value>> run_obsws_batch(engine::EngineRef engine, const json::Value& d,
                                                                      std::uint64_t generation);

}  // namespace corvalith::server
