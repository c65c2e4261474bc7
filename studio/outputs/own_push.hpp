// The push of a Studio stream to its own RTMP or RTMPS server: a media hub that
// the engine output's tags go into, and one destination task on a runtime of its
// own ("corvalith-own-stream", two workers) that carries them to the server and
// retries as the settings ask. Never runs on the engine's or the window's threads.
// An encode group's feed is the same without the server: the tags go into a hub
// the go-live side reads. With a stream delay the tags wait in it first; the end
// of such a push returns at once, and the hub's stream, the task and the runtime
// end once the delay's last packet has gone out ("corvalith-delay-end").
//
//   auto push = start_own_push({.server = "rtmp://host/live", .key = key}, header);
//   engine->start_output({.kind = Stream, .sink = push->sink()}, request);
//   ...
//   push.reset();   // ends the hub's stream, then the task and its runtime
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/async/runtime.hpp"
#include "base/async/watch.hpp"
#include "golive/destination_status.hpp"
#include "golive/flv/stream_metadata.hpp"
#include "golive/hub/media_hub.hpp"
#include "studio/bridge/packet_bridge.hpp"
#include "studio/services/delay_drain.hpp"
#include "ziroraraz/encode/stream_tag.hpp"

namespace corvalith::studio {

struct PushSettings {
  std::string server;
  std::string key;  // never logged
  bool reconnect = true;
  std::uint32_t reconnect_every_s = 2;
  std::uint32_t reconnect_tries = 25;
  std::uint32_t delay_s = 0;  // whole seconds the stream is held back
};

// What the push reports: the destination's status, the bytes handed on.
struct PushState {
  golive::DestinationStatus status;
  std::uint64_t bytes = 0;
  std::uint64_t delay_bytes = 0;  // what the stream delay holds back now
};

struct DelayedPath;

class OwnPush {
 public:
  OwnPush(const OwnPush&) = delete;
  OwnPush& operator=(const OwnPush&) = delete;
  // Ends the hub's stream, lets the task send what it has (300 ms), then stops
  // it and its runtime (at most 5 s).
  ~OwnPush();

  // The engine output's sink: every tag into the hub, in order.
  [[nodiscard]] ziroraraz::PacketSink sink();
  [[nodiscard]] PushState state() const;
  [[nodiscard]] const std::shared_ptr<golive::MediaHub>& hub() const { return hub_; }
  // The hub's header record changes, or waits for a delayed stream's first packet.
  void change_header(HeaderChange change);

 private:
  friend std::expected<std::unique_ptr<OwnPush>, std::string> start_own_push(const PushSettings&,
                                                                             golive::StreamMetadata);
  friend std::unique_ptr<OwnPush> feed_hub(std::shared_ptr<golive::MediaHub>, golive::StreamMetadata);
  OwnPush();

  // The hub's stream begins at once, or with the delay's first packet.
  void begin(golive::StreamMetadata header, std::uint32_t delay_s);

  std::shared_ptr<golive::MediaHub> hub_ = golive::new_media_hub();
  std::shared_ptr<OutputStats> stats_ = std::make_shared<OutputStats>();
  std::shared_ptr<HeaderHandover> handover_;
  std::shared_ptr<DelayedPath> delay_;  // none without a delay
  std::shared_ptr<DelayDrain> delay_drain_ = std::make_shared<DelayDrain>();
  std::unique_ptr<async::Runtime> runtime_;
  std::optional<async::WatchSender<bool>> stop_;
  mutable std::optional<async::WatchReceiver<golive::DestinationStatus>> status_;
  async::AbortHandle task_;
};

// The server address refused by the parser gives "Corvalith's own engine couldn't
// start: " and the parser's sentence; nothing runs then. The hub's stream begins
// with `header` as its metadata record.
[[nodiscard]] std::expected<std::unique_ptr<OwnPush>, std::string> start_own_push(const PushSettings& settings,
                                                                                  golive::StreamMetadata header);

// The hub's stream begins here with `header` and ends when the feed goes; no task
// runs, so the state reports the tags' bytes and a destination that only waits.
[[nodiscard]] std::unique_ptr<OwnPush> feed_hub(std::shared_ptr<golive::MediaHub> hub, golive::StreamMetadata header);

inline constexpr std::string_view kOwnEngineCouldNotStart = "Corvalith's own engine couldn't start: ";

}  // namespace corvalith::studio
