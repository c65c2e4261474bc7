/*
 * Looks at a command's fields and returns the help text of the first one that breaks its rule, or
 * nothing when the command may go on. std::visit picks the Checks overload for the command held,
 * and that overload chains small per-field functions, where an empty optional means the field is
 * good. The command is only read, and no state is kept between calls, so the same command always
 * gets the same verdict.
 */
#include "server/routes/studio/studio_edit_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string_view>
#include <variant>

#include "base/json/json.hpp"
#include "studio/document/name_rule.hpp"

namespace corvalith::server {

namespace {

namespace c = studio::command;
using Fault = std::optional<std::string>;

constexpr std::string_view kNameRule = "name: 1 to 100 letters on one line.";
// 262,144 is 256 * 1024, the 256 KB the message names; a text of exactly that size still passes.
constexpr std::size_t kLargestSettings = 262'144;
// Shared by grouping and by box edits. The box message is built from it, but the grouping message
// spells out 500, so a change here needs that text changed too.
constexpr std::size_t kMostItems = 500;

Fault name_fault(std::string_view name) {
  if (studio::is_good_name(name)) return std::nullopt;
  return std::string(kNameRule);
}

Fault kind_fault(std::string_view kind) {
  // all_of is true for an empty range, so emptiness needs its own test. The ranges are plain ASCII
  // and do not depend on the locale: "color_source" passes, "color source" fails on the space.
  const bool good = !kind.empty() && kind.size() <= 128 && std::ranges::all_of(kind, [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_';
  });
  if (good) return std::nullopt;
  return "kind: an OBS source or filter id, like color_source.";
}

Fault settings_fault(const json::Value& settings) {
  // Null counts as no settings and passes, so this must stay ahead of the object test, which would
  // refuse it.
  if (settings.is_null()) return std::nullopt;
  if (!settings.is_object()) return "settings: an object of OBS setting keys and values.";
  // The size is that of the value written out as text, which can differ from the length of the
  // body the client sent.
  if (json::value_to_text(settings).size() > kLargestSettings) return "settings: up to 256 KB.";
  return std::nullopt;
}

// Both ends are included; NaN and the infinities fail.
bool within(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

Fault box_fault(float x, float y, float w, float h) {
  for (float v : {x, y, w, h}) {
    if (!within(v, -100000.0F, 100000.0F)) return "x, y, w, h: numbers from -100000 to 100000.";
  }
  // Relies on the loop above having refused NaN, since a comparison with NaN is false and would
  // let it through here. A width of 0.5 passes the loop and stops at this line.
  if (w < 1.0F || h < 1.0F) return "w, h: at least 1 pixel.";
  return std::nullopt;
}

// OBS's alignment bits: left or right, top or bottom, never both of a pair.
bool good_alignment(std::uint32_t a) { return a <= 15 && (a & 3U) != 3U && (a & 12U) != 12U; }

Fault transform_fault(const studio::ItemBox& t) {
  if (!within(t.x, -100000.0F, 100000.0F) || !within(t.y, -100000.0F, 100000.0F)) {
    return "x, y: numbers from -100000 to 100000.";
  }
  // Only finiteness is asked for, with no range: 720 passes, infinity does not.
  if (!std::isfinite(t.rotation)) return "rotation: a number of degrees.";
  for (float s : {t.scale_x, t.scale_y}) {
    // The magnitude is tested, so -1 passes as a flip while 0 fails under the 0.0001 floor.
    if (!within(std::fabs(s), 0.0001F, 1000.0F)) return "scale_x, scale_y: from 0.0001 to 1000, either sign (minus flips).";
  }
  // 5 is left plus top and passes; 3 sets both left and right and fails, and so does 16, which
  // lies above the four bits.
  if (!good_alignment(t.alignment) || !good_alignment(t.bounds_alignment)) {
    return "alignment, bounds_alignment: OBS's bits (0 middle; 1 left, 2 right, 4 top, 8 bottom).";
  }
  constexpr std::string_view kBounds[] = {"none", "stretch", "fit", "fill", "width", "height", "max"};
  // The match is exact, so "Fit" with a capital is refused.
  if (std::ranges::find(kBounds, t.bounds) == std::end(kBounds)) {
    return "bounds: none, stretch, fit, fill, width, height or max.";
  }
  // Zero is allowed here, unlike the width and height of a box edit.
  if (!within(t.bounds_width, 0.0F, 100000.0F) || !within(t.bounds_height, 0.0F, 100000.0F)) {
    return "bounds_width, bounds_height: from 0 to 100000.";
  }
  for (std::int32_t v : {t.crop_left, t.crop_top, t.crop_right, t.crop_bottom}) {
    if (v < 0 || v > 100000) return "crop_left, crop_top, crop_right, crop_bottom: from 0 to 100000 pixels.";
  }
  return std::nullopt;
}

Fault audio_fault(const studio::AudioPatch& p) {
  const bool vertical = p.picture == studio::PictureChoice::Vertical;
  // Tests whether the field was sent, not what it says: vertical_linked false without the vertical
  // canvas is refused too.
  if (p.vertical_linked && !vertical) return "vertical_linked: only with canvas \"vertical\".";
  // Here the value counts: false may come with its own volume_db or muted, true may not, and an
  // absent field reads as false.
  if (p.vertical_linked.value_or(false) && (p.volume_db || p.muted)) {
    return "vertical_linked true links to the main fader and mute: send no volume_db or muted with it.";
  }
  // For an optional field it is presence that counts, so a sync_ms of 0 sent for the vertical
  // canvas is refused although 0 is in range.
  const bool main_only = p.global_main || p.global_vertical || p.monitor || p.balance || p.sync_ms || p.mono ||
                         p.push_to_talk || p.push_to_talk_ms || p.push_to_mute || p.push_to_mute_ms || p.mic ||
                         p.tracks;
  if (vertical && main_only) {
    return "canvas \"vertical\": only volume_db, muted and vertical_linked can differ from the main mix.";
  }
  if (p.volume_db && !within(*p.volume_db, -100.0F, 26.0F)) return "volume_db: -100 to 26.";
  if (p.balance && !within(*p.balance, 0.0F, 1.0F)) return "balance: 0 (left) to 1 (right).";
  if (p.sync_ms && (*p.sync_ms < -950 || *p.sync_ms > 20000)) return "sync_ms: -950 to 20000 ms.";
  // Length and values are tested, not repeats: an empty list passes, and so does 2, 2.
  if (p.tracks && (p.tracks->size() > 6 || std::ranges::any_of(*p.tracks, [](std::uint32_t t) { return t < 1 || t > 6; }))) {
    return "tracks: numbers 1 to 6.";
  }
  // An absent time reads as 0 and passes.
  if (p.push_to_talk_ms.value_or(0) > 5000 || p.push_to_mute_ms.value_or(0) > 5000) {
    return "push_to_talk_ms, push_to_mute_ms: 0 to 5000 ms.";
  }
  return std::nullopt;
}

template <class... F>
Fault first_of(F... checks) {
  // The fold goes through the checks from left to right and stops calling them once out holds a
  // fault. The argument order therefore decides which message the client sees, and a costly check
  // placed last, such as writing settings out as text, is skipped after an earlier fault.
  Fault out;
  ((out ? void() : void(out = checks())), ...);
  return out;
}

struct Checks {
  Fault operator()(const c::AddNewSource& x) const {
    return first_of([&] { return name_fault(x.scene); }, [&] { return kind_fault(x.kind); },
                    [&] { return name_fault(x.name); }, [&] { return settings_fault(x.settings); });
  }
  Fault operator()(const c::AddExistingSource& x) const {
    return first_of([&] { return name_fault(x.scene); }, [&] { return name_fault(x.source); });
  }
  Fault operator()(const c::AddSourceCopy& x) const {
    return first_of([&] { return name_fault(x.scene); }, [&] { return name_fault(x.source); });
  }
  Fault operator()(const c::AddGroup& x) const {
    return first_of([&] { return name_fault(x.scene); }, [&] { return name_fault(x.group); });
  }
  Fault operator()(const c::GroupItems& x) const {
    // The last lambda names its return type because it returns a string literal on one path and
    // nullopt on the other, from which no single type can be deduced.
    return first_of([&] { return name_fault(x.scene); }, [&] { return name_fault(x.group); }, [&]() -> Fault {
      if (x.items.empty() || x.items.size() > kMostItems) return "ids: the sources to group, 1 to 500.";
      return std::nullopt;
    });
  }
  Fault operator()(const c::SetItemBox& x) const {
    return first_of([&] { return name_fault(x.scene); }, [&] { return box_fault(x.x, x.y, x.width, x.height); });
  }
  Fault operator()(const c::SetItemBoxes& x) const {
    if (auto f = name_fault(x.scene)) return f;
    if (x.boxes.empty() || x.boxes.size() > kMostItems) return "items: 1 to " + std::to_string(kMostItems) + " boxes.";
    std::set<std::int64_t> seen;
    for (const auto& b : x.boxes) {
      // insert gives false in second for an id already seen: ids 4, 9, 4 stop at the third box
      // with "item 4 twice", before that box's own numbers are checked.
      if (!seen.insert(b.id).second) return "items: item " + std::to_string(b.id) + " twice.";
      if (auto f = box_fault(b.x, b.y, b.width, b.height)) return f;
    }
    return std::nullopt;
  }
  Fault operator()(const c::SetItemCrop& x) const {
    if (auto f = name_fault(x.scene)) return f;
    for (std::int32_t v : {x.left, x.top, x.right, x.bottom}) {
      if (v < 0 || v > 100000) return "crop: left, top, right, bottom, 0 to 100000 pixels.";
    }
    return std::nullopt;
  }
  // Only the scene name is checked at this stage.
  Fault operator()(const c::EditSceneItem& x) const { return name_fault(x.scene); }
  Fault operator()(const c::SetItemGroup& x) const { return name_fault(x.scene); }
  Fault operator()(const c::MoveItem& x) const {
    if (auto f = name_fault(x.scene)) return f;
    if (x.to > 10000) return "to: a place in the list, 0 to 10000.";
    return std::nullopt;
  }
  Fault operator()(const c::MoveScene& x) const { return name_fault(x.scene); }
  Fault operator()(const c::GetItemTransform& x) const { return name_fault(x.scene); }
  Fault operator()(const c::SetItemTransform& x) const {
    return first_of([&] { return name_fault(x.scene); }, [&] { return transform_fault(x.transform); });
  }
  Fault operator()(const c::SetSourceAudio& x) const {
    return first_of([&] { return name_fault(x.source); }, [&] { return audio_fault(x.patch); });
  }
  Fault operator()(const c::AddFilter& x) const {
    return first_of([&] { return name_fault(x.target.name); }, [&] { return kind_fault(x.kind); },
                    [&] { return name_fault(x.name); }, [&] { return settings_fault(x.settings); });
  }
  // An exact overload wins over this template, so it takes just the commands that have none. A new
  // command type therefore compiles and passes unchecked until it is given an overload of its own.
  template <class Other>
  Fault operator()(const Other&) const {
    return std::nullopt;
  }
};

}  // namespace

std::optional<std::string> studio_edit_fault(const studio::StudioCommand& command) {
  return std::visit(Checks{}, command);
}

}  // namespace corvalith::server
