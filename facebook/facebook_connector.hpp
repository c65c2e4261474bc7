// The Facebook implementation of the connector interface, acting as one
// Page: chat as comments on the live video, deleting comments, the live
// video's title and description, live videos to stream into (now or
// scheduled) and the fixed Facebook ingest address. Facebook gives apps no
// time-outs, bans or chat modes.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "connector/connector.hpp"
#include "facebook/graph.hpp"

namespace corvalith::facebook {

inline constexpr std::string_view kFacebookIngest = "rtmps://live-api-s.facebook.com:443/rtmp/";

[[nodiscard]] core::ConnectorError connector_error_from_graph(GraphError e);

class FacebookConnector final : public connector::Connector {
 public:
  explicit FacebookConnector(std::shared_ptr<const Graph> graph) : graph_(std::move(graph)) {}

  [[nodiscard]] std::string fmt() const override;
  [[nodiscard]] core::Platform platform() const override { return core::Platform::Facebook; }
  [[nodiscard]] core::ModCapabilities mod_capabilities() const override {
    return {core::Platform::Facebook, {}, false, false, true};
  }
  connector::Op<void> send_chat(std::string text, std::optional<std::string> reply_to) override;
  connector::Op<void> delete_message(std::string message_id) override;
  connector::Op<void> timeout_user(std::string, std::uint32_t, std::optional<std::string>) override;
  connector::Op<void> ban_user(std::string, std::optional<std::string>) override;
  connector::Op<void> unban_user(std::string) override;
  connector::Op<void> set_chat_modes(core::ChatModeChange) override;
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo info) override;
  connector::Op<std::string> ingest_url() override;
  connector::Op<connector::IngestTarget> prepare_ingest() override;
  connector::Op<connector::BroadcastLink> schedule_broadcast(core::StreamInfo info, std::int64_t start_ms) override;

 private:
  connector::Op<std::string> current_live_video_id();

  std::shared_ptr<const Graph> graph_;
  mutable std::mutex live_mutex_;
  std::optional<std::string> live_;  // the live video this connector made last
};

}  // namespace corvalith::facebook
