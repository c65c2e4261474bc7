// The Twitch implementation of the connector interface: each operation checks
// the scope Twitch needs (sending nothing without it), makes one or two Helix
// calls as the signed-in account (broadcaster, moderator and sender alike),
// reads the few members it needs, and turns every failure into a
// `ConnectorError` for Twitch. Twitch's lacks keep the interface's defaults.
#pragma once

#include <string>

#include "connector/connector.hpp"
#include "twitch/helix.hpp"

namespace corvalith::twitch {

class TwitchConnector final : public connector::Connector {
 public:
  TwitchConnector(std::string user_id, Helix helix) : user_id_(std::move(user_id)), helix_(std::move(helix)) {}

  [[nodiscard]] std::string fmt() const override;
  [[nodiscard]] core::Platform platform() const override { return core::Platform::Twitch; }
  [[nodiscard]] core::ModCapabilities mod_capabilities() const override;
  connector::Op<void> send_chat(std::string text, std::optional<std::string> reply_to) override;
  connector::Op<void> delete_message(std::string message_id) override;
  connector::Op<void> timeout_user(std::string user_id, std::uint32_t seconds, std::optional<std::string> reason) override;
  connector::Op<void> ban_user(std::string user_id, std::optional<std::string> reason) override;
  connector::Op<void> unban_user(std::string user_id) override;
  connector::Op<void> set_chat_modes(core::ChatModeChange change) override;
  connector::Op<std::optional<std::string>> lookup_channel(std::string login) override;
  connector::Op<std::vector<std::string>> set_stream_info(core::StreamInfo info) override;
  connector::Op<std::vector<connector::CategoryMatch>> search_categories(std::string query) override;
  connector::Op<void> add_marker(std::string description) override;
  connector::Op<std::optional<std::int64_t>> followed_at(std::string user_id) override;
  connector::Op<connector::IngestTarget> prepare_ingest() override;
  connector::Op<std::optional<std::uint64_t>> viewer_count() override;
  connector::Op<core::TotalAnswer> channel_totals(connector::TotalKind kind) override;
  connector::Op<std::optional<connector::PlatformPollCapability>> poll_capability() override;
  connector::Op<connector::NativePollState> start_poll(connector::NativePollSpec spec) override;
  connector::Op<std::optional<connector::NativePollState>> poll_status(std::string poll_id) override;
  connector::Op<std::optional<connector::NativePollState>> end_poll(std::string poll_id) override;

  [[nodiscard]] const Helix& helix() const { return helix_; }
  [[nodiscard]] const std::string& user_id() const { return user_id_; }

 private:
  std::string user_id_;
  Helix helix_;
};

}  // namespace corvalith::twitch
