// ApiError: the one form in which the local API reports a failure, and its
// HTTP answer: the status, a JSON body {"error":{"code","hint","message"}} and,
// with a retry time, a "retry-after" header. Engine and store failures are
// turned into it here, so every route answers the same failure alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/connector_error.hpp"
#include "engine/error.hpp"
#include "server/http/message.hpp"
#include "store/db/store_error.hpp"

namespace corvalith::server {

struct ApiError {
  std::uint16_t status = 500;
  std::string code;
  std::string message;
  std::optional<std::string> hint;
  std::optional<std::uint64_t> retry_after_s;
  friend bool operator==(const ApiError&, const ApiError&) = default;
};

ApiError api_error(std::uint16_t status, std::string code, std::string message,
                   std::optional<std::string> hint = std::nullopt);

// "That <noun> doesn't exist." with the reload hint.
ApiError not_found_error(std::string_view noun);
// 429 "Too many tries. Wait a moment.", to be tried again after the seconds given.
ApiError rate_limited_error(std::uint64_t retry_after_s);
// 401 for a key that is no live key, whatever the reason.
ApiError unknown_api_key_error();
// 403 for a request that another website's page sent.
ApiError other_website_error();

ApiError api_error_from_engine(engine::EngineError e);
ApiError api_error_from_store(store::StoreError e);
// The message is always the connector error's own text.
ApiError api_error_from_connector(const core::ConnectorError& e);

// A status that a handler may send: 200 to 599; anything else answers 502.
std::uint16_t sendable_status(std::uint16_t status);

Response api_error_response(ApiError e);

}  // namespace corvalith::server
