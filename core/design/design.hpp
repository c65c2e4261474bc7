// Designs: reusable looks the streamer applies. A header (identity, tags,
// flags, origin, times) and one of four contents: an alert design (looks per
// event and per platform), a theme (scenes with their alert design), one
// scene, or one widget's style. The content's kind and body stand as the two
// members "kind" and "content" of the design's own object.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/look/alert_design_view.hpp"
#include "core/look/alert_look.hpp"
#include "core/model/condition.hpp"
#include "core/model/platform.hpp"
#include "core/design/scene.hpp"
#include "core/design/widget.hpp"

namespace corvalith::core {

enum class DesignStyle : std::uint8_t { Minimal, Bold, Retro, Playful, Tech, Cozy };
CORVALITH_JSON_ENUM(DesignStyle);
enum class DesignMotion : std::uint8_t { Still, Smooth, Lively, Bouncy };
CORVALITH_JSON_ENUM(DesignMotion);

struct Tags {
  DesignStyle style = DesignStyle::Minimal;
  DesignMotion motion = DesignMotion::Still;
  bool operator==(const Tags&) const = default;
};
CORVALITH_JSON_RECORD(Tags);

enum class OriginType : std::uint8_t { BuiltIn, Scratch, Duplicate, Import, AssetPack };
CORVALITH_JSON_ENUM(OriginType);

// How the design came about; written with `from` always, `source` only when set.
struct Origin {
  OriginType type = OriginType::Scratch;
  std::optional<std::string> from;
  std::optional<std::string> source;
  bool operator==(const Origin&) const = default;
};
CORVALITH_JSON_RECORD(Origin);

// One look of an alert design for one event, with when it applies.
struct DesignVariation {
  std::string id;
  std::string name;
  std::optional<Condition> condition;  // none: the default look
  std::int32_t priority = 0;
  AlertLook look;
  bool operator==(const DesignVariation&) const = default;
};
CORVALITH_JSON_RECORD(DesignVariation);

struct EventLooks {
  std::vector<DesignVariation> variations;
  bool operator==(const EventLooks&) const = default;
};
CORVALITH_JSON_RECORD(EventLooks);

using EventLooksMap = std::map<EventKey, EventLooks>;  // in event order

struct AlertContent {
  EventLooksMap events;
  std::map<Platform, EventLooksMap> platform_events;  // replaces `events` on that platform
  bool operator==(const AlertContent&) const = default;
};
CORVALITH_JSON_RECORD(AlertContent);

struct ThemeContent {
  std::vector<Scene> scenes;
  std::optional<std::string> alert_design;  // the id of the alert design that goes with it
  bool operator==(const ThemeContent&) const = default;
};
CORVALITH_JSON_RECORD(ThemeContent);

enum class DesignKind : std::uint8_t { Alert, Theme, Scene, Widget };
CORVALITH_JSON_ENUM(DesignKind);

// In the order of `DesignKind`.
struct DesignContent : std::variant<AlertContent, ThemeContent, Scene, WidgetContent> {
  using variant::variant;
};

struct Design {
  std::uint32_t schema = 1;  // design format number
  std::string id;
  std::string name;
  std::string description;
  Tags tags;
  bool pro = false;
  bool built_in = false;
  bool branded = false;  // carries the product mark
  Origin origin;
  DesignContent content;  // "kind" and "content"
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Design&) const = default;
};
CORVALITH_JSON_RECORD(Design);

DesignKind design_kind(const Design& d);

}  // namespace corvalith::core
