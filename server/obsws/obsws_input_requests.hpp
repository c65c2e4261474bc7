// The obs-websocket requests that list, describe, create and rename inputs
// (the Studio's sources that are not scenes) and read or write their settings:
// settings going in pass the file refusal, settings coming out are redacted.
#pragma once

#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/engine.hpp"
#include "engine/obsws/obsws_request_error.hpp"

namespace corvalith::server {

[[nodiscard]] bool is_input_request(std::string_view type);

[[nodiscard]] async::Task<engine::ObswsResult<json::Value>> handle_input_request(engine::EngineRef engine,
                                                                                 std::string type, json::Value data);

// GetInputList's entries from the Studio's source list, optionally of one kind.
[[nodiscard]] json::Value input_entries(const json::Value& sources, const json::Value& kind_filter);
// GetInputKindList's kinds from the Studio's kinds answer: sorted, no repeats.
[[nodiscard]] json::Value input_kind_names(const json::Value& kinds);
// SetInputSettings' settings without overlay: every current member not given is sent as null.
[[nodiscard]] json::Value replacing_settings(const json::Value& current, const json::Value& given);

}  // namespace corvalith::server
