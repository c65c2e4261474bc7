// The alert as the overlays receive it, with everything decided: texts
// filled in, sound and picture picked, look and animation chosen. The alert
// queue keeps these while they wait and play.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "base/json/value.hpp"
#include "core/look/alert_anim.hpp"
#include "core/look/alert_design_view.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

// A variation's own HTML and style sheet with its field values and the
// alert's text variables.
struct CustomAlertRender {
  std::string html;
  std::string css;
  std::map<std::string, json::Value> fields;
  std::map<std::string, std::string> vars;
  bool operator==(const CustomAlertRender&) const = default;
};
CORVALITH_JSON_RECORD(CustomAlertRender);

struct RenderedAlert {
  std::string alert_id;  // identity in the queue
  std::string event_id;
  std::string rule_id;
  std::string variation_id;
  std::string kind;  // the event kind's name
  Platform platform = Platform::Twitch;
  std::string title;
  std::string body;
  std::optional<std::string> image;
  std::optional<std::string> sound;
  std::uint8_t volume = 0;
  std::uint32_t duration_ms = 0;
  std::string layout;
  std::string css;
  std::optional<std::string> tts_text;
  std::optional<std::string> tts_audio;
  bool test = false;
  std::optional<Anim> anim;  // these three are left out when none
  std::optional<CustomAlertRender> custom;
  std::optional<AlertDesignView> design;
  bool operator==(const RenderedAlert&) const = default;
};
CORVALITH_JSON_RECORD(RenderedAlert);

}  // namespace corvalith::core
