// The Kick implementation of the connector interface: chat, moderation, the
// stream title, category and tags, categories, the stream key and address,
// the viewer count and the paid-subscriber total, through the Kick client.
// Audience events come from relayed webhooks instead (kick_events.hpp).
#pragma once

#include <memory>
#include <string>

#include "connector/connector.hpp"
#include "kick/kick_api.hpp"

namespace corvalith::kick {

[[nodiscard]] core::ConnectorError connector_error_from_kick(KickError e);

// The address with "/app" when it has only a host (trimmed, no trailing "/").
[[nodiscard]] std::string normalize_ingest_url(std::string_view address);

// The viewer count of the livestreams entry of that broadcaster.
[[nodiscard]] std::optional<std::uint64_t> find_live_viewer_count(const json::Value& answer, std::string_view id);

class KickConnector final : public connector::Connector {
 public:
  KickConnector(std::shared_ptr<KickApi> api, std::string broadcaster_id)
      : api_(std::move(api)), broadcaster_id_(std::move(broadcaster_id)) {}

  [[nodiscard]] std::string fmt() const override {
    return "KickConnector { api: " + api_->fmt() + ", broadcaster_id: \"" + broadcaster_id_ + "\" }";
  }
  [[nodiscard]] core::Platform platform() const override { return core::Platform::Kick; }
  [[nodiscard]] core::ModCapabilities mod_capabilities() const override { return {core::Platform::Kick, {}, true, true, true}; }
  connector::Op<void> send_chat(std::string text, std::optional<std::string> reply_to) override;
  connector::Op<void> delete_message(std::string message_id) override;
  connector::Op<void> timeout_user(std::string user_id, std::uint32_t seconds, std::optional<std::string> reason) override;
  connector::Op<void> ban_user(std::string user_id, std::optional<std::string> reason) override;
  connector::Op<void> unban_user(std::string user_id) override;
  connector::Op<void> set_chat_modes(core::ChatModeChange change) override;
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo info) override;
  connector::Op<std::vector<connector::CategoryMatch>> search_categories(std::string query) override;
  connector::Op<connector::IngestTarget> prepare_ingest() override;
  connector::Op<std::optional<std::uint64_t>> viewer_count() override;
  connector::Op<core::TotalAnswer> channel_totals(connector::TotalKind kind) override;
  connector::Op<std::optional<connector::PlatformPollCapability>> poll_capability() override;

 private:
  std::shared_ptr<KickApi> api_;
  std::string broadcaster_id_;
};

}  // namespace corvalith::kick
