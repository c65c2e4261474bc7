// The handle's media-file operations: they find the source's player under the
// engine lock and act on it after letting go of the lock.
#include "ziroraraz/engine/media_engine.hpp"

namespace corvalith::ziroraraz {
namespace {

std::shared_ptr<MediaPlayerFeed> media_feed_of(EngineShared& shared, SourceId id) {
  std::lock_guard guard(shared.lock);
  const auto it = shared.state.sources.find(id);
  if (it == shared.state.sources.end()) return nullptr;
  return std::dynamic_pointer_cast<MediaPlayerFeed>(it->second.feed);
}

}  // namespace

MediaPosition MediaEngine::media_position(SourceId id) {
  const auto feed = media_feed_of(*shared_, id);
  if (!feed) return {};
  return feed->position();
}

std::expected<void, EngineError> MediaEngine::media_control(SourceId id, MediaCommand command, std::uint64_t argument) {
  const auto feed = media_feed_of(*shared_, id);
  if (!feed) return std::unexpected(message_error("source " + std::to_string(id) + " isn't a media file"));
  feed->control(command, argument);
  return {};
}

}  // namespace corvalith::ziroraraz
