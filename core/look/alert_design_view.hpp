// What a rendered alert carries when it is drawn with an alert design: the
// design and its variation, the event the look was chosen for, the look, the
// title and body cut into highlighted and plain parts, and an intensity.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "core/look/alert_look.hpp"

namespace corvalith::core {

// The kinds of event that alert looks are chosen for.
enum class EventKey : std::uint8_t { Follow, Sub, Resub, Gift, Member, Bits, Kicks, Jewels, Tip, Superchat, Raid, Redeem };
CORVALITH_JSON_ENUM(EventKey);

struct TextPart {
  std::string text;
  bool hl = false;  // a highlighted value (name, amount, ...)
  bool operator==(const TextPart&) const = default;
};
CORVALITH_JSON_RECORD(TextPart);

struct AlertDesignView {
  std::string design_id;
  std::string variation_id;
  EventKey event_key = EventKey::Follow;
  bool branded = false;
  AlertLook look;
  std::vector<TextPart> title_parts;
  std::vector<TextPart> body_parts;
  float intensity = 1.0f;  // 0.6 to 2.0 as the alert rules set it
  bool operator==(const AlertDesignView&) const = default;
};
CORVALITH_JSON_RECORD(AlertDesignView);

}  // namespace corvalith::core
