// Tests only: a connector of one platform that plays nothing. Every operation a
// connector must have answers "not supported", except that a stream info change
// fails nowhere; a test's connector derives from it and plays only its part.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connector/connector.hpp"
#include "core/model/connector_error.hpp"

namespace corvalith::connector::testing {

class IdleConnector : public Connector {
 public:
  explicit IdleConnector(core::Platform platform, std::string name = "IdleConnector")
      : platform_(platform), name_(std::move(name)) {}

  [[nodiscard]] std::string fmt() const override { return name_; }
  [[nodiscard]] core::Platform platform() const override { return platform_; }
  [[nodiscard]] core::ModCapabilities mod_capabilities() const override { return {platform_, {}, false, false, false}; }
  Op<void> send_chat(std::string, std::optional<std::string>) override { return no(); }
  Op<void> delete_message(std::string) override { return no(); }
  Op<void> timeout_user(std::string, std::uint32_t, std::optional<std::string>) override { return no(); }
  Op<void> ban_user(std::string, std::optional<std::string>) override { return no(); }
  Op<void> unban_user(std::string) override { return no(); }
  Op<void> set_chat_modes(core::ChatModeChange) override { return no(); }
  Op<std::vector<std::string>> set_stream_info(core::StreamInfo) override { co_return std::vector<std::string>{}; }
  Op<IngestTarget> prepare_ingest() override {
    co_return std::unexpected(core::connector_error::NotSupported{platform_, "go live"});
  }

 protected:
  [[nodiscard]] Op<void> no() const {
    co_return std::unexpected(core::connector_error::NotSupported{platform_, "do this"});
  }

 private:
  core::Platform platform_;
  std::string name_;
};

}  // namespace corvalith::connector::testing
