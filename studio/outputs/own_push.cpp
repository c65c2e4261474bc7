/*
 * Carries an engine output's tags into a media hub, straight away or through a stream delay, and
 * for a push to a server runs the destination task that reads the hub. begin() sets up the
 * handover and the optional delay, so it has to run before sink(), change_header() or the
 * destructor uses them. The sink and the delivery callbacks share ownership of what they touch
 * instead of pointing at the OwnPush. On destruction any held packets are passed on first, then
 * the hub, task and runtime are given up for ending.
 */
#include "studio/outputs/own_push.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <utility>

#include "golive/push/destination_supervisor.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/status_updates.hpp"

namespace corvalith::studio {

// The stream delay of the output's packet path; the sink and the push hold it.
struct DelayedPath {
  // Taken for each push into the delay and for emptying it at the end, so a tag is either among
  // the held packets taken or dropped.
  std::mutex lock;
  std::optional<StreamDelay> delay;  // none once the output ended
};

namespace {

// The callbacks hold shared pointers, so a tail can still be delivered after the OwnPush is gone.
// begin() and the destructor both build from here, which gives live and leftover packets the same
// route.
TailDelivery tail_delivery(const std::shared_ptr<golive::MediaHub>& hub, const std::shared_ptr<OutputStats>& stats,
                           const std::shared_ptr<HeaderHandover>& handover) {
  return {.deliver = [hub, stats,
                      handover](ziroraraz::StreamTag p) { deliver_to_hub(*hub, *stats, *handover, std::move(p)); },
          .held_bytes = [stats](std::uint64_t b) { stats->delay_bytes.store(b, std::memory_order_relaxed); }};
}

}  // namespace

OwnPush::OwnPush() = default;

OwnPush::~OwnPush() {
  if (delay_) {
    // The engine output has handed its last tags over: what the delay holds goes
    // out at its due times without this end waiting for it.
    std::deque<HeldPacket> held;
    std::chrono::seconds delay{0};
    {
      // Covers only taking the packets and clearing the delay; the tail is handed on after the
      // lock is released.
      std::lock_guard lock(delay_->lock);
      if (delay_->delay) {
        delay = delay_->delay->delay();
        held = delay_->delay->take_held();
        delay_->delay.reset();
      }
    }
    finish_delay_tail(std::move(held), delay, tail_delivery(hub_, stats_, handover_), delay_drain_);
  }
  // Runtime, stop sender and task are moved out so that destroying the members doesn't end them
  // here. The same drain went to the tail above, which lets this end come after its last packet.
  // For a feed these three are empty.
  start_delay_end(
      {.runtime = std::move(runtime_), .hub = hub_, .end_signal = std::move(stop_), .task = std::move(task_)},
      delay_drain_);
}

void OwnPush::begin(golive::StreamMetadata header, std::uint32_t delay_s) {
  if (delay_s == 0) {
    handover_ = std::make_shared<HeaderHandover>();
    golive::hub_begin_stream(*hub_);
    golive::hub_set_metadata(*hub_, std::move(header));
    return;
  }
  // The header goes into the handover instead of the hub, as the hub's stream doesn't begin until
  // the first delayed packet comes out.
  handover_ = delayed_handover(std::move(header));
  auto tail = tail_delivery(hub_, stats_, handover_);
  delay_ = std::make_shared<DelayedPath>();
  // Keyframes are noted to the hub as they come in, ahead of the delay, while the tags themselves
  // go through forward when due.
  delay_->delay.emplace(std::chrono::seconds(delay_s),
                        DelayDelivery{.forward = std::move(tail.deliver),
                                      .note_keyframe = [hub = hub_] { golive::hub_note_incoming_keyframe(*hub); },
                                      .held_bytes = std::move(tail.held_bytes)});
}

ziroraraz::PacketSink OwnPush::sink() {
  if (delay_) {
    // Captures the shared path, not this, so the engine may still call the sink once the push is
    // destroyed.
    return [path = delay_](const ziroraraz::StreamTag& tag) {
      std::lock_guard lock(path->lock);
      // A tag after the output's end has no stream to go into.
      if (path->delay) path->delay->push(tag);
    };
  }
  return [hub = hub_, stats = stats_, handover = handover_](const ziroraraz::StreamTag& tag) {
    deliver_to_hub(*hub, *stats, *handover, tag);
  };
}

void OwnPush::change_header(HeaderChange change) { change_stream_header(*handover_, *hub_, std::move(change)); }

PushState OwnPush::state() const {
  // The two counters are read separately with no ordering between them, so they may belong to
  // slightly different moments.
  PushState s{.bytes = stats_->bytes.load(std::memory_order_relaxed),
              .delay_bytes = stats_->delay_bytes.load(std::memory_order_relaxed)};
  // A feed has no status receiver and keeps the default status.
  if (status_) s.status = status_->get();
  return s;
}

std::expected<std::unique_ptr<OwnPush>, std::string> start_own_push(const PushSettings& settings,
                                                                    golive::StreamMetadata header) {
  // Parsed before anything is created, so a refused address leaves no runtime or task behind.
  auto target = golive::parse_rtmp_server_url(settings.server);
  if (!target) {
    return std::unexpected(std::string(kOwnEngineCouldNotStart) +
                           std::string(golive::rtmp_url_error_text(target.error())));
  }
  // The constructor is private, which std::make_unique can't reach but this friend can.
  std::unique_ptr<OwnPush> push(new OwnPush());
  push->runtime_ = std::make_unique<async::Runtime>(
      async::RuntimeOptions{.workers = 2, .blocking_threads = 2, .name = "corvalith-own-stream"});

  golive::PushDestination destination{.id = "studio",
                                      .main = std::move(*target),
                                      .stream_key = settings.key,
                                      .extra_audio_tracks = true,
                                      .extra_video_tracks = true};
  if (settings.reconnect) {
    // Zeros are raised to one: an interval of 0 s becomes 1 s, and 0 tries become 1.
    destination.first_retry = std::chrono::seconds(std::max<std::uint32_t>(settings.reconnect_every_s, 1));
    destination.max_attempts = std::max<std::uint32_t>(settings.reconnect_tries, 1);
  } else {
    // Reconnection turned off: the first failure ends the push.
    destination.max_attempts = std::nullopt;
  }
  auto [status_tx, status_rx] = golive::new_destination_status();
  auto [stop_tx, stop_rx] = async::watch(false);
  push->status_.emplace(std::move(status_rx));
  push->stop_.emplace(std::move(stop_tx));

  // Comes before the task is spawned, so without a delay the hub's stream and metadata are in
  // place when the supervisor starts.
  push->begin(std::move(header), settings.delay_s);
  push->task_ =
      async::spawn_abortable(push->runtime_->executor(), "studio stream push",
                             golive::destination_supervisor(std::move(destination), push->hub_, std::move(status_tx),
                                                            std::move(stop_rx), std::nullopt));
  return push;
}

std::unique_ptr<OwnPush> feed_hub(std::shared_ptr<golive::MediaHub> hub, golive::StreamMetadata header) {
  std::unique_ptr<OwnPush> feed(new OwnPush());
  // Replaces the hub the member initializer made. This has to precede begin(), which starts the
  // stream on whatever hub_ holds.
  feed->hub_ = std::move(hub);
  feed->begin(std::move(header), 0);
  return feed;
}

}  // namespace corvalith::studio
