#include "studio/outputs/own_push.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "base/log.hpp"
#include "golive/push/destination_supervisor.hpp"
#include "golive/rtmp/rtmp_target.hpp"
#include "golive/status_updates.hpp"

namespace corvalith::studio {

namespace {
constexpr base::LogTarget kTarget{"corvalith::studio"};
// What the task may still send after the stream's end, and how long its stop may take.
constexpr auto kEndPause = std::chrono::milliseconds(300);
constexpr auto kStopLimit = std::chrono::milliseconds(5000);
}  // namespace

OwnPush::OwnPush() = default;

OwnPush::~OwnPush() {
  golive::hub_end_stream(*hub_);
  if (runtime_) std::this_thread::sleep_for(kEndPause);
  if (stop_) stop_->send(true);
  stop_.reset();
  if (runtime_ && !task_.wait_until_finished(kStopLimit)) {
    base::log_warn(kTarget, "the Studio's own stream push didn't stop within {} ms", kStopLimit.count());
  }
  if (runtime_) runtime_->shutdown();
}

ziroraraz::PacketSink OwnPush::sink() {
  return [hub = hub_, bytes = bytes_](const ziroraraz::StreamTag& tag) {
    bytes->fetch_add(tag.data.size(), std::memory_order_relaxed);
    if (tag.kind == 1) {
      golive::hub_push_audio_tag(*hub, tag.timestamp_ms, golive::share_bytes(tag.data));
    } else {
      golive::hub_push_video_tag(*hub, tag.timestamp_ms, golive::share_bytes(tag.data));
    }
  };
}

PushState OwnPush::state() const {
  PushState s{.bytes = bytes_->load(std::memory_order_relaxed)};
  if (status_) s.status = status_->get();
  return s;
}

std::expected<std::unique_ptr<OwnPush>, std::string> start_own_push(const PushSettings& settings,
                                                                    golive::StreamMetadata header) {
  auto target = golive::parse_rtmp_server_url(settings.server);
  if (!target) {
    return std::unexpected(std::string(kOwnEngineCouldNotStart) +
                           std::string(golive::rtmp_url_error_text(target.error())));
  }
  std::unique_ptr<OwnPush> push(new OwnPush());
  push->runtime_ = std::make_unique<async::Runtime>(async::RuntimeOptions{
      .workers = 2, .blocking_threads = 2, .name = "corvalith-own-stream"});

  golive::PushDestination destination{.id = "studio", .main = std::move(*target), .stream_key = settings.key,
                                       .extra_audio_tracks = true, .extra_video_tracks = true};
  if (settings.reconnect) {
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

  golive::hub_begin_stream(*push->hub_);
  golive::hub_set_metadata(*push->hub_, std::move(header));
  push->task_ = async::spawn_abortable(
      push->runtime_->executor(), "studio stream push",
      golive::destination_supervisor(std::move(destination), push->hub_, std::move(status_tx), std::move(stop_rx),
                                     std::nullopt));
  return push;
}

std::unique_ptr<OwnPush> feed_hub(std::shared_ptr<golive::MediaHub> hub, golive::StreamMetadata header) {
  std::unique_ptr<OwnPush> feed(new OwnPush());
  feed->hub_ = std::move(hub);
  golive::hub_begin_stream(*feed->hub_);
  golive::hub_set_metadata(*feed->hub_, std::move(header));
  return feed;
}

}  // namespace corvalith::studio
