// The pieces an RTMP or RTMPS destination's tasks stand on: opening the
// connection to its server (through a chosen network link and address family),
// writing what the RTMP client session wants sent with a deadline per packet,
// the wait for one send with its once-a-second rate refresh and the stop flag,
// and the bounded close.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/async/watch.hpp"
#include "golive/conn/byte_stream.hpp"
#include "golive/push/push_error.hpp"
#include "golive/rtmp/client_session.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/status_updates.hpp"

namespace corvalith::golive {

inline constexpr auto kConnectLimit = std::chrono::seconds(10);
inline constexpr auto kPacketLimit = std::chrono::seconds(10);
inline constexpr auto kCloseLimit = std::chrono::milliseconds(500);
inline constexpr std::size_t kPushReadBuffer = 65536;

// One open push connection, owned by the destination's session task.
struct PushConnection {
  rtmp::ClientSession session;
  std::string label;  // the server text of NotRtmp, Stalled and Broke
  std::unique_ptr<ByteStream> stream;
  Bytes read_buffer = Bytes(kPushReadBuffer);
  std::shared_ptr<std::atomic<std::uint64_t>> sent_counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::uint64_t written_total = 0;  // lengths of the packets written whole
};

// TCP (through `bind`'s link, to `fixed_address`, of `family`), then TLS for
// rtmps; 10 s for the connection and 10 s for the TLS handshake.
async::Task<std::expected<std::unique_ptr<ByteStream>, PushError>> connect_rtmp_server(RtmpTarget target);

// Writes each packet within 10 s; answers the events raised among the results.
async::Task<std::expected<std::vector<rtmp::ClientEvent>, PushError>> send_session_results(
    PushConnection& connection, rtmp::ClientResults results);

using SessionOutcome = std::expected<rtmp::ClientResult, rtmp::SessionError>;

// One call's outcome: a session error is NotRtmp; events are dropped.
async::Task<std::expected<void, PushError>> send_session_result(PushConnection& connection, SessionOutcome outcome);

struct Sent {};
struct Stopped {};
using SendResult = std::variant<Sent, Stopped, PushError>;

// The send, raced against the stop flag turning true, refreshing the rate about
// once a second meanwhile.
async::Task<SendResult> send_with_stats(PushConnection& connection, SessionOutcome outcome,
                                        async::WatchReceiver<bool>& stop, StatusWriter& status, SendMeter& meter);

// NotRtmp with the connection's label: the server sent what the session refuses.
[[nodiscard]] PushError session_error(const PushConnection& connection);

// Shuts the sending side and reads until the server closes, for at most 500 ms.
async::Task<void> close_push_stream(std::unique_ptr<ByteStream> stream);

// A multi-threaded runtime of its own for the Studio's outputs ("corvalith-direct").
[[nodiscard]] std::unique_ptr<async::Runtime> build_worker_runtime(std::string thread_name, std::size_t workers);

}  // namespace corvalith::golive
