// JSON views that some routes answer with instead of a record's stored form.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "core/labels/goals.hpp"
#include "core/speech/tts_settings.hpp"

namespace corvalith::server {

// The speech settings with "min_amount" in major units of `currency` and the
// currency as asked; "voice" is "" when none is chosen.
json::Value tts_settings_view(const core::TtsPolicy& settings, std::string_view currency);

json::Value goals_to_json(std::span<const core::Goal> goals);

// The obs-websocket name of the Studio's audio monitoring setting.
std::string_view obs_monitoring_type_name(std::string_view monitoring);

}  // namespace corvalith::server
