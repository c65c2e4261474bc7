// The YouTube implementation of the connector interface: chat and
// moderation in the live chat the watcher follows, the built-in video
// categories, going live on a broadcast (for the main and the vertical
// picture), the broadcast of a stream, stream info, thumbnails and chapters,
// video uploads, scheduled broadcasts, viewers and the subscriber total. It
// holds the channel's Data API client and the `live` cell, shared with the
// watcher, and no state of its own. What this build does not do on YouTube
// yet answers so.
#pragma once

#include <memory>
#include <string>

#include "connector/connector.hpp"
#include "youtube/stream/live_chat_watcher.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::youtube {

// The nine video categories, in their order: id and name.
struct VideoCategory {
  std::string_view id;
  std::string_view name;
};
[[nodiscard]] std::span<const VideoCategory> youtube_categories();
// The categories whose name holds the query (trimmed, any case); all for an empty one.
[[nodiscard]] std::vector<connector::CategoryMatch> find_youtube_categories(std::string_view query);

class YoutubeConnector final : public connector::Connector {
 public:
  YoutubeConnector(std::shared_ptr<Api> api, std::shared_ptr<LiveCell> live)
      : api_(std::move(api)), live_(std::move(live)) {}

  [[nodiscard]] std::string fmt() const override;
  [[nodiscard]] core::Platform platform() const override { return core::Platform::Youtube; }
  [[nodiscard]] core::ModCapabilities mod_capabilities() const override;
  connector::Op<void> send_chat(std::string text, std::optional<std::string> reply_to) override;
  connector::Op<void> delete_message(std::string message_id) override;
  connector::Op<void> timeout_user(std::string user_id, std::uint32_t seconds,
                                   std::optional<std::string> reason) override;
  connector::Op<void> ban_user(std::string user_id, std::optional<std::string> reason) override;
  connector::Op<void> unban_user(std::string user_id) override;
  connector::Op<void> set_chat_modes(core::ChatModeChange change) override;
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo info) override;
  connector::Op<void> set_thumbnail(std::string bytes, std::string mime) override;
  connector::Op<std::vector<connector::CategoryMatch>> search_categories(std::string query) override;
  connector::Op<std::optional<connector::LiveBroadcast>> current_broadcast(std::int64_t since_ms) override;
  connector::Op<void> add_chapters(std::string video_id, std::string chapters) override;
  connector::Op<std::string> upload_video(std::shared_ptr<connector::UploadSource> source,
                                          connector::VideoUpload details, connector::UploadProgress progress) override;
  connector::Op<std::string> ingest_url() override;
  connector::Op<std::string> vertical_ingest_url() override;
  connector::Op<connector::IngestTarget> prepare_ingest() override;
  void set_name_list(std::vector<std::string> keys) override;
  connector::Op<connector::BroadcastLink> schedule_broadcast(core::StreamInfo info, std::int64_t start_ms) override;
  connector::Op<connector::IngestTarget> vertical_ingest() override;
  connector::Op<std::optional<std::uint64_t>> viewer_count() override;
  connector::Op<core::TotalAnswer> channel_totals(connector::TotalKind kind) override;
  connector::Op<std::optional<connector::PlatformPollCapability>> poll_capability() override;
  connector::Op<connector::NativePollState> start_poll(connector::NativePollSpec spec) override;
  connector::Op<std::optional<connector::NativePollState>> poll_status(std::string poll_id) override;
  connector::Op<std::optional<connector::NativePollState>> end_poll(std::string poll_id) override;

  [[nodiscard]] const std::shared_ptr<Api>& api() const { return api_; }

 private:
  connector::Op<void> add_ban(std::string user_id, bool temporary, std::uint32_t seconds);

  std::shared_ptr<Api> api_;
  std::shared_ptr<LiveCell> live_;
};

}  // namespace corvalith::youtube
