// Running obs-websocket requests: the runner that checks a request object and
// builds its response, the dispatcher that matches the request type, and the
// general requests that need no Studio.
#pragma once

#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

inline constexpr std::uint16_t kObswsSuccess = 100;
inline constexpr std::uint16_t kObswsMissingRequestType = 203;
inline constexpr std::uint16_t kObswsUnknownRequestType = 204;
inline constexpr std::uint16_t kObswsNotReady = 207;

// The response object of one request (the d of a RequestResponse, or one entry
// of a batch's results). Never fails: every outcome is a response.
[[nodiscard]] async::Task<json::Value> obsws_run_request(engine::EngineRef engine, json::Value request);

// Success with the response data (null: none) or the failure's code and comment.
[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> obsws_dispatch_request(engine::EngineRef engine,
                                                                                   std::string_view type,
                                                                                   json::Value data);

// The types after whose success the event task looks for changes at once.
[[nodiscard]] bool state_changing_request_type(std::string_view type);

[[nodiscard]] json::Value get_version_data();
[[nodiscard]] json::Value get_hotkey_list_data();
// GetStats' figures from the Studio's statistics document; missing figures are 0.
[[nodiscard]] json::Value stats_data(const json::Value& stats);

// "HH:MM:SS.mmm", hours not wrapped at 24; negative seconds count as 0.
[[nodiscard]] std::string timecode_text(double seconds);

}  // namespace corvalith::server
