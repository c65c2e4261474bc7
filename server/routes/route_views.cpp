/*
 * Shapes stored settings and goals into the JSON that routes answer, starting from the stored form
 * and overriding the members that a client sees differently.
 */
#include "server/routes/route_views.hpp"

#include <cmath>

#include "base/json/json.hpp"
#include "core/model/currency.hpp"

namespace corvalith::server {

json::Value tts_settings_view(const core::TtsPolicy& settings, std::string_view currency) {
  // Stays 0 when no minimum is listed for the currency, so the view then shows 0.
  std::int64_t minor = 0;
  for (const auto& m : settings.min_amounts) {
    if (m.currency == currency) {
      minor = m.minor;
      break;
    }
  }
  json::Value v = json::to_value(settings);
  v["voice"] = settings.voice.value_or("");
  // 1500 minor units of a currency with three decimals become 1.5.
  const double major = static_cast<double>(minor) / std::pow(10.0, core::currency_minor_units(currency));
  v["min_amount"] = std::isfinite(major) ? json::Value(major) : json::Value(nullptr);
  v["currency"] = std::string(currency);
  return v;
}

json::Value goals_to_json(std::span<const core::Goal> goals) {
  json::Value out = json::Value::array();
  for (const auto& g : goals) out.push_back(json::to_value(core::goal_to_view(g)));
  return out;
}

// Matching is exact, and any other text, including different case, means no monitoring.
std::string_view obs_monitoring_type_name(std::string_view monitoring) {
  if (monitoring == "only_me") return "OBS_MONITORING_TYPE_MONITOR_ONLY";
  if (monitoring == "me_and_stream") return "OBS_MONITORING_TYPE_MONITOR_AND_OUTPUT";
  return "OBS_MONITORING_TYPE_NONE";
}

}  // namespace corvalith::server
