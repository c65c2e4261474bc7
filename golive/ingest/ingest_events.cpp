// The ingest's answers to a publisher's requests and the hand-over of its media.
#include "base/log.hpp"
#include "golive/ingest/ingest_server.hpp"

namespace corvalith::golive {
namespace {

constexpr base::LogTarget kTarget{"corvalith::golive::ingest"};
namespace se = rtmp::server_event;

using Answer = std::expected<IngestAnswer, rtmp::SessionError>;

// Passes a session error through unchanged. The `refused` flag tells the connection loop to send
// the queued answers and then close.
Answer answered(std::expected<rtmp::ServerResults, rtmp::SessionError> results, bool refused) {
  if (!results) return std::unexpected(std::move(results.error()));
  return IngestAnswer{std::move(*results), refused};
}

}  // namespace

// Returns null when no key matches. Differences are gathered with OR over the whole key, so the
// work for a key of the right length does not depend on where it first differs.
std::shared_ptr<IngestRoute> route_for_key(const IngestRoutes& routes, std::string_view key) {
  std::shared_ptr<IngestRoute> found;
  for (const auto& r : routes) {
    if (r->key.size() != key.size()) continue;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(r->key[i] ^ key[i]);
    if (diff == 0) found = r;  // no early exit: the last match wins
  }
  return found;
}

// The stream ends before `busy` is cleared: the other way round, a new publisher could claim the
// route and begin, and this end would then hit its stream. An empty `current` is a no-op, so
// leaving twice does no harm.
void leave_route(std::shared_ptr<IngestRoute>& current) {
  if (!current) return;
  hub_end_stream(*current->hub);
  current->busy.store(false);
  current.reset();
}

std::expected<IngestAnswer, rtmp::SessionError> handle_ingest_event(rtmp::ServerSession& session,
                                                                    rtmp::ServerEvent event,
                                                                    const IngestRoutes& routes,
                                                                    std::shared_ptr<IngestRoute>& current) {
  if (auto* connect = std::get_if<se::ConnectRequested>(&event)) {
    if (connect->app == kIngestApp) return answered(session.accept_request(connect->request_id), false);
    return answered(session.reject_request(connect->request_id, "NetConnection.Connect.Rejected", "Unknown application"),
                    true);
  }
  if (auto* publish = std::get_if<se::PublishRequested>(&event)) {
    auto route = route_for_key(routes, publish->stream_key);
    if (!route) {
      base::log_warn(kTarget, "golive ingest: refused a publisher with the wrong stream key");
      return answered(session.reject_request(publish->request_id, "NetStream.Publish.BadName", "Wrong stream key"), true);
    }
    bool idle = false;
    // Tests and claims in one atomic step, so of two connections asking together one gets the
    // route. A refusal returns before `current` is touched; it also meets a connection that asks
    // again for the route it already holds.
    if (!route->busy.compare_exchange_strong(idle, true)) {
      return answered(session.reject_request(publish->request_id, "NetStream.Publish.BadName", "Already publishing"),
                      true);
    }
    hub_begin_stream(*route->hub);
    leave_route(current);
    // Stored before the accept, so that if accepting fails the caller's guard still frees the
    // route.
    current = std::move(route);
    return answered(session.accept_request(publish->request_id), false);
  }
  if (std::holds_alternative<se::PublishFinished>(event)) {
    leave_route(current);
  } else if (auto* metadata = std::get_if<se::MetadataChanged>(&event)) {
    // Without an accepted publish there is no hub to feed, so metadata, audio and video are
    // dropped silently.
    if (current) hub_set_metadata(*current->hub, std::move(metadata->metadata));
  } else if (auto* audio = std::get_if<se::AudioData>(&event)) {
    if (current) hub_push_audio_tag(*current->hub, audio->timestamp, std::move(audio->data));
  } else if (auto* video = std::get_if<se::VideoData>(&event)) {
    if (current) hub_push_video_tag(*current->hub, video->timestamp, std::move(video->data));
  }
  // Events that need no reply end here, with no results to send and `refused` left false.
  return IngestAnswer{};
}

}  // namespace corvalith::golive
