/*
 * Holds the default bodies for operations a connector may leave out. Some succeed with nothing in
 * the answer, so a caller can't tell a platform without the feature from one with nothing to
 * report. The others fail through not_supported, which asks the derived class for its platform.
 * The two ingest address defaults build on prepare_ingest instead.
 */
#include "connector/connector.hpp"

#include <utility>

namespace corvalith::connector {

Op<std::optional<std::string>> Connector::lookup_channel(std::string) { co_return std::nullopt; }

Op<void> Connector::set_thumbnail(std::string, std::string) {
  co_return std::unexpected(not_supported("set a stream thumbnail"));
}

Op<std::vector<CategoryMatch>> Connector::search_categories(std::string) { co_return std::vector<CategoryMatch>{}; }

Op<void> Connector::add_marker(std::string) { co_return std::unexpected(not_supported("add stream markers")); }

Op<std::optional<LiveBroadcast>> Connector::current_broadcast(std::int64_t) { co_return std::nullopt; }

Op<void> Connector::add_chapters(std::string, std::string) {
  co_return std::unexpected(not_supported("add chapters to a video"));
}

Op<std::string> Connector::upload_video(std::shared_ptr<UploadSource>, VideoUpload, UploadProgress) {
  co_return std::unexpected(not_supported("upload videos"));
}

Op<std::optional<std::int64_t>> Connector::followed_at(std::string) { co_return std::nullopt; }

// Runs a whole prepare_ingest and keeps only the server, so any effect of that override happens on
// every call.
Op<std::string> Connector::ingest_url() {
  auto target = co_await prepare_ingest();
  if (!target) co_return std::unexpected(std::move(target.error()));
  co_return std::move(target->server);
}

// Calls the virtual ingest_url, so a connector that overrides only that one serves the same
// address for the vertical picture.
Op<std::string> Connector::vertical_ingest_url() { co_return co_await ingest_url(); }

void Connector::set_name_list(std::vector<std::string>) {}

Op<BroadcastLink> Connector::schedule_broadcast(core::StreamInfo, std::int64_t) {
  co_return std::unexpected(not_supported("schedule a broadcast"));
}

Op<IngestTarget> Connector::vertical_ingest() {
  co_return std::unexpected(not_supported("take a second, vertical stream"));
}

Op<std::optional<std::uint64_t>> Connector::viewer_count() { co_return std::nullopt; }

Op<core::TotalAnswer> Connector::channel_totals(TotalKind) {
  co_return std::unexpected(not_supported("give out a channel total"));
}

Op<std::optional<PlatformPollCapability>> Connector::poll_capability() { co_return std::nullopt; }

Op<NativePollState> Connector::start_poll(NativePollSpec) { co_return std::unexpected(not_supported("run native polls")); }

Op<std::optional<NativePollState>> Connector::poll_status(std::string) { co_return std::nullopt; }

// An empty success here does not mean that a poll was closed.
Op<std::optional<NativePollState>> Connector::end_poll(std::string) { co_return std::nullopt; }

}  // namespace corvalith::connector
