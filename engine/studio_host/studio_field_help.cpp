/*
 * Checks the fields of a Studio command before it goes to the host and answers the first fault
 * with a sentence that names the field. A visitor picks the overload for the command held in the
 * variant; each overload runs small checks in order and returns at the first that fails, so later
 * fields go unreported until the earlier ones are right. Larger commands have a function of their
 * own, and a command without an overload passes. The checks read only the command and change
 * nothing, so whether a named scene or source exists isn't settled here. Some of them are also
 * offered to other callers at the end.
 */
#include "engine/studio_host/studio_field_help.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/studio_host/studio_name_check.hpp"

namespace corvalith::engine {

namespace {

namespace cmd = studio::command;
using Check = EngineResult<void>;

// Copies the text into the error, so a help sentence put together in a temporary string may be
// passed in.
Check fail(std::string_view help) { return std::unexpected(EngineError::invalid(std::string(help))); }

// Shared by positions, box sizes, bounds and crops. The sentences below spell the number out, so a
// change here must be made in them too.
constexpr std::int64_t kLongestSide = 100000;
constexpr std::uint32_t kLongestTransitionMs = 20000;
// 256 times 1024, counted in bytes of the settings' compact JSON text; the sentence that goes with
// it says 256 KB.
constexpr std::size_t kLongestObsSettings = 262144;
// Also a count of bytes of compact text; the privacy settings share it through small_object.
constexpr std::size_t kLongestCare = 8000;

// Compared exactly, case included. The array's length is part of its type, so an added kind needs
// the count raised as well.
constexpr std::array<std::string_view, 8> kTransitionKinds = {
    "cut_transition",   "corvalith_move",         "fade_transition",         "wipe_transition",
    "swipe_transition", "slide_transition",       "obs_stinger_transition",  "fade_to_color_transition"};
// Their order here is also the order in which the error sentence lists them.
constexpr std::array<std::string_view, 9> kDeinterlaceModes = {"off",    "discard",   "retro", "blend", "blend_2x",
                                                               "linear", "linear_2x", "yadif", "yadif_2x"};
constexpr std::array<std::string_view, 7> kBoundsTypes = {"none", "stretch", "fit", "fill", "width", "height", "max"};

// The finite test comes first because NaN compares false with everything. The limit itself is
// allowed, on both sides of zero.
bool finite_within(double v, double most) { return std::isfinite(v) && std::abs(v) <= most; }

Check name(std::string_view n) { return check_studio_name(n); }

// Reports the first name's fault when both are bad.
Check both_names(std::string_view first, std::string_view second) {
  if (auto r = name(first); !r) return r;
  return name(second);
}

// A filter's owner: the source, or the scene of the item.
Check target(const studio::FilterTarget& t) { return name(t.name); }

Check transition_kind(std::string_view kind) {
  if (std::ranges::find(kTransitionKinds, kind) == kTransitionKinds.end()) {
    return fail("kind: one of the Studio's transitions.");
  }
  return {};
}

// Takes 64 bits, so a long value is compared whole instead of being cut down to a small one that
// would pass. 20000 passes and 20001 doesn't.
Check transition_length(std::uint64_t ms) {
  if (ms > kLongestTransitionMs) return fail("ms: a transition lasts 0 to 20000 ms.");
  return {};
}

// No choice at all is accepted; once there is one, both its kind and its length must be right.
Check optional_choice(const std::optional<studio::SceneTransitionSpec>& t) {
  if (!t) return {};
  return check_transition_choice(t->kind, t->ms);
}

// Stricter than check_obs_settings, which lets null through: an update must bring an object,
// though an empty one will do.
Check settings_object(const json::Value& settings) {
  if (!settings.is_object()) return fail("settings: an object of OBS setting keys and values.");
  return check_obs_settings(settings);
}

// Serves sources, filters and channel devices alike. Null settings pass, so the caller may leave
// them out.
Check new_source(std::string_view kind, std::string_view n, const json::Value& settings) {
  if (auto r = check_kind_id(kind); !r) return r;
  if (auto r = name(n); !r) return r;
  return check_obs_settings(settings);
}

// `member` names the list the copy must hold, "sources" or "filters", and also completes the
// sentence. Only the list's length is checked; what its entries contain isn't looked at.
Check clip_copy(const json::Value& clip, std::string_view member) {
  const std::string help = "clip: a copy with 1 to 200 " + std::string(member) + ".";
  if (!clip.is_object()) return fail(help);
  auto it = clip.find(member);
  if (it == clip.end() || !it->is_array() || it->empty() || it->size() > 200) return fail(help);
  return {};
}

Check picture_width(std::uint32_t w) {
  if (w < 64 || w > 640) return fail("w: 64 to 640 pixels.");
  return {};
}

// A settings document of the collection: an object whose compact text fits.
Check small_object(const json::Value& v, std::string_view help) {
  // The kind is tested first, so only an object is written out to be measured.
  if (!v.is_object() || json::value_to_text(v).size() > kLongestCare) return fail(help);
  return {};
}

// OBS keeps an alignment as bits, one pair for each direction. 5 is left and top and passes; 3
// would be left and right at once, 12 top and bottom, and 16 lies beyond the four bits, so these
// are refused. 0 is the middle.
Check alignment(std::optional<std::uint32_t> a) {
  if (!a) return {};
  const bool both_sides = (*a & 3U) == 3U;
  const bool both_edges = (*a & 12U) == 12U;
  if (*a > 15 || both_sides || both_edges) {
    return fail("alignment, bounds_alignment: OBS's bits (0 middle; 1 left, 2 right, 4 top, 8 bottom).");
  }
  return {};
}

// Goes through the box in a fixed order: position, rotation, scale, alignments, bounds, crop.
// Rotation needs only to be finite, so 720 degrees passes.
Check transform(const studio::ItemBox& t) {
  if (!finite_within(t.x, kLongestSide) || !finite_within(t.y, kLongestSide)) {
    return fail("x, y: numbers from -100000 to 100000.");
  }
  if (!std::isfinite(t.rotation)) return fail("rotation: a number of degrees.");
  // Judged by size without the sign, since a minus flips the item: -1 passes, while 0 and 0.00001
  // would shrink it to nothing and are refused.
  const auto bad_scale = [](float v) { return !std::isfinite(v) || std::abs(v) < 0.0001F || std::abs(v) > 1000.0F; };
  if (bad_scale(t.scale_x) || bad_scale(t.scale_y)) {
    return fail("scale_x, scale_y: from 0.0001 to 1000, either sign (minus flips).");
  }
  if (auto r = alignment(t.alignment); !r) return r;
  if (auto r = alignment(t.bounds_alignment); !r) return r;
  if (std::ranges::find(kBoundsTypes, t.bounds) == kBoundsTypes.end()) {
    return fail("bounds: none, stretch, fit, fill, width, height or max.");
  }
  // Unlike a scale, a bound may be 0 but not negative.
  const auto bad_bound = [](float v) { return !std::isfinite(v) || v < 0 || v > kLongestSide; };
  if (bad_bound(t.bounds_width) || bad_bound(t.bounds_height)) {
    return fail("bounds_width, bounds_height: from 0 to 100000.");
  }
  const auto bad_crop = [](std::int32_t v) { return v < 0 || v > kLongestSide; };
  if (bad_crop(t.crop_left) || bad_crop(t.crop_top) || bad_crop(t.crop_right) || bad_crop(t.crop_bottom)) {
    return fail("crop_left, crop_top, crop_right, crop_bottom: from 0 to 100000 pixels.");
  }
  return {};
}

// Measures the text without the blanks around it, but doesn't cut them off for the caller. In "
// ab  " the first letter is at 2 and the last at 3, so the length is 2. Blanks between letters
// count, and a text of nothing but blanks fails whatever the limit.
Check trimmed_text(std::string_view text, std::size_t most, std::string_view help) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return fail(help);
  const auto last = text.find_last_not_of(" \t\r\n");
  if (last - first + 1 > most) return fail(help);
  return {};
}

// Rules on which fields go together come before the ranges, so a mix of fields that can't be sent
// is reported ahead of a bad number.
Check source_audio(const cmd::SetSourceAudio& c) {
  if (auto r = name(c.source); !r) return r;
  const auto& p = c.patch;
  const bool vertical = p.picture == studio::PictureChoice::Vertical;
  if (p.vertical_linked && !vertical) return fail("vertical_linked: only with canvas \"vertical\".");
  // Only linking excludes the two fields: with vertical_linked false, a volume or mute of the
  // vertical mix's own may come along.
  if (p.vertical_linked.value_or(false) && (p.volume_db || p.muted)) {
    return fail("vertical_linked true links to the main fader and mute: send no volume_db or muted with it.");
  }
  // The optional fields count by being present, not by their value: even a balance of 0.5 sent for
  // the vertical canvas is refused.
  const bool main_only = p.mute_both || p.balance || p.sync_ms || p.mono || p.tracks || p.mic || p.push_to_talk ||
                         p.push_to_talk_ms || p.push_to_mute || p.push_to_mute_ms || p.monitor || p.global_main ||
                         p.global_vertical;
  if (vertical && main_only) {
    return fail("canvas \"vertical\": only volume_db, muted and vertical_linked can differ from the main mix.");
  }
  // The finite test is needed here, as NaN would slip past both comparisons.
  if (p.volume_db && (!std::isfinite(*p.volume_db) || *p.volume_db < -100 || *p.volume_db > 26)) {
    return fail("volume_db: -100 to 26.");
  }
  if (p.balance && (!std::isfinite(*p.balance) || *p.balance < 0 || *p.balance > 1)) {
    return fail("balance: 0 (left) to 1 (right).");
  }
  if (p.sync_ms && (*p.sync_ms < -950 || *p.sync_ms > 20000)) return fail("sync_ms: -950 to 20000 ms.");
  // An empty list passes. Repeated numbers aren't refused either, up to six entries in all.
  if (p.tracks && (p.tracks->size() > 6 || std::ranges::any_of(*p.tracks, [](auto t) { return t < 1 || t > 6; }))) {
    return fail("tracks: numbers 1 to 6.");
  }
  // No lower bound is tested; the sentence gives the whole range, 0 to 5000.
  if ((p.push_to_talk_ms && *p.push_to_talk_ms > 5000) || (p.push_to_mute_ms && *p.push_to_mute_ms > 5000)) {
    return fail("push_to_talk_ms, push_to_mute_ms: 0 to 5000 ms.");
  }
  return {};
}

// `binding` decides what the command means. With a device it must say in which picture the sound
// is heard, and may not carry `picture`; without one it takes a sound off the channel, and the two
// picture flags aren't allowed.
Check channel(const cmd::SetChannel& c) {
  if (c.channel < 1 || c.channel > 6) return fail("channel: 1 to 6.");
  if (c.binding && c.picture) return fail("canvas: only when taking a sound off a channel.");
  if (!c.binding && (c.global_main || c.global_vertical)) {
    return fail("global_main, global_vertical: only with a device.");
  }
  if (c.binding && !c.global_main && !c.global_vertical) return fail("global_main, global_vertical: at least one picture.");
  if (!c.binding) return {};
  const auto& device = *c.binding;
  // Gives an empty text when the device is no object or the member is missing or no string. An
  // empty kind is then refused by the kind check, so a malformed device needs no error of its own.
  // The view points into the command, which outlives the check.
  const auto text = [&](std::string_view key) -> std::string_view {
    if (!device.is_object()) return {};
    auto v = device.find(key);
    return v != device.end() && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
  };
  // Stays null when the device has no settings, which new_source accepts.
  json::Value settings;
  if (device.is_object()) {
    if (auto s = device.find("settings"); s != device.end()) settings = *s;
  }
  return new_source(text("kind"), text("name"), settings);
}

// Checks only what it can recognise: a document that is no array, an entry that is no object, and
// a member of another type all pass. Up to ten entries are allowed, and an eleventh refuses the
// list.
Check quick_transitions(const json::Value& entries) {
  if (entries.is_array() && entries.size() > 10) return fail("list: up to 10 quick transitions.");
  if (!entries.is_array()) return {};
  for (const auto& e : entries) {
    if (!e.is_object()) continue;
    auto kind = e.find("kind");
    if (kind != e.end() && kind->is_string()) {
      if (auto r = transition_kind(kind->get<std::string>()); !r) return r;
    }
    // Either name may carry the length, and both are checked when both are there.
    for (std::string_view key : {"ms", "duration_ms"}) {
      auto ms = e.find(key);
      if (ms != e.end() && ms->is_number() && (ms->get<double>() < 0 || ms->get<double>() > kLongestTransitionMs)) {
        // Called with 20001 just to get the usual sentence; a negative number couldn't be passed
        // in an unsigned parameter anyway.
        return transition_length(kLongestTransitionMs + 1);
      }
    }
  }
  return {};
}

Check boxes(const cmd::SetItemBoxes& c) {
  if (auto r = name(c.scene); !r) return r;
  if (c.boxes.empty() || c.boxes.size() > 500) return fail("items: 1 to 500 boxes.");
  // An id seen before makes insert report false, so the second box for one item is refused instead
  // of leaving open which of the two counts.
  std::set<std::int64_t> seen;
  for (const auto& b : c.boxes) {
    if (!seen.insert(b.id).second) return fail("items: item " + std::to_string(b.id) + " twice.");
    if (auto r = check_item_box(b.x, b.y, b.width, b.height); !r) return r;
  }
  return {};
}

// The source may be empty and the parent absent, but the key is required. The old path has only
// its length checked, while a new one must start with a slash or be empty, which clears the file.
Check relink(const cmd::RelinkFile& c) {
  const auto& holder = c.scope;
  if (!holder.source.empty()) {
    if (auto r = name(holder.source); !r) return r;
  }
  if (auto r = check_optional_name(holder.parent); !r) return r;
  if (holder.key.empty() || holder.key.size() > 128 || c.old_path.size() > 4096) {
    return fail("key, path: the missing file as listed.");
  }
  if (!c.new_path.empty() && (c.new_path.size() > 4096 || !c.new_path.starts_with('/'))) {
    return fail("to: a whole path to a file, or empty to clear it.");
  }
  return {};
}

Check selection(const cmd::SelectItems& c) {
  if (c.also.size() > 500) return fail("also: at most 500 more sources.");
  // An id needs a scene, with or without frames. A scene needs an id or frames. Neither of the two
  // is fine and picks nothing.
  if ((c.id && !c.scene) || (c.scene && !c.id && !c.frames)) {
    return fail("scene, id: both, or neither to pick nothing (a scene alone only with frames).");
  }
  return check_optional_name(c.scene);
}

Check device_still(const cmd::DeviceStill& c) {
  if (auto r = trimmed_text(c.kind, 64, "kind: a source kind id."); !r) return r;
  if (auto r = trimmed_text(c.key, 64, "key: a source setting key."); !r) return r;
  if (c.value.is_null()) return fail("value: a device, screen, or window id.");
  // Only a string is checked for being blank. Another kind of value, such as a number for a window
  // id, passes once it isn't null.
  if (c.value.is_string()) {
    // npos as the limit means no limit on the length.
    if (auto r = trimmed_text(c.value.get<std::string>(), std::string::npos, "value: a device, screen, or window id."); !r) {
      return r;
    }
  }
  if (c.w < 64 || c.w > 640) return fail("width: 64 to 640.");
  return {};
}

// One overload per command that has fields to check. The template near the end takes the others,
// so a new command with a name or number in it compiles and passes unchecked until it gets an
// overload here.
struct Help {
  Check operator()(const cmd::AddScene& c) const { return name(c.scene); }
  Check operator()(const cmd::StartVertical& c) const { return name(c.scene); }
  Check operator()(const cmd::DuplicateScene& c) const { return both_names(c.scene, c.new_name); }
  Check operator()(const cmd::RemoveScene& c) const { return name(c.scene); }
  Check operator()(const cmd::MoveScene& c) const { return name(c.scene); }
  Check operator()(const cmd::SwitchScene& c) const { return name(c.scene); }
  // The kind has only to look like an id here; it isn't held to the list of the Studio's
  // transitions as in AddTransition.
  Check operator()(const cmd::SetCurrentTransition& c) const {
    if (auto r = check_kind_id(c.kind); !r) return r;
    return transition_length(c.duration_ms);
  }
  Check operator()(const cmd::SetTopLayer& c) const { return check_optional_name(c.source); }
  Check operator()(const cmd::SetSceneTransition& c) const {
    if (auto r = name(c.scene); !r) return r;
    return optional_choice(c.transition);
  }
  Check operator()(const cmd::AddTransition& c) const {
    if (auto r = name(c.name); !r) return r;
    if (auto r = transition_kind(c.kind); !r) return r;
    if (auto r = transition_length(c.duration_ms); !r) return r;
    // Tested apart from check_obs_settings, which would accept null.
    if (!c.settings.is_object()) return fail("settings: an object of OBS transition settings.");
    return check_obs_settings(c.settings);
  }
  // The name is always needed; the kind, length and settings are checked only where the command
  // brings them, so a missing one is no fault.
  Check operator()(const cmd::UpdateTransition& c) const {
    if (auto r = name(c.name); !r) return r;
    if (c.kind) {
      if (auto r = transition_kind(*c.kind); !r) return r;
    }
    if (c.duration_ms) {
      if (auto r = transition_length(*c.duration_ms); !r) return r;
    }
    if (!c.settings) return {};
    if (!c.settings->is_object()) return fail("settings: an object of OBS transition settings.");
    return check_obs_settings(*c.settings);
  }
  Check operator()(const cmd::RenameTransition& c) const { return both_names(c.name, c.new_name); }
  Check operator()(const cmd::DuplicateTransition& c) const {
    if (auto r = name(c.name); !r) return r;
    return check_optional_name(c.new_name);
  }
  Check operator()(const cmd::RemoveTransition& c) const { return name(c.name); }
  Check operator()(const cmd::SetDefaultTransition& c) const { return name(c.name); }
  // One side is enough, and the transition may be missing too; whichever names are given must be
  // good ones.
  Check operator()(const cmd::SetTransitionMatrix& c) const {
    if (!c.from && !c.to) return fail("from, to: pick a From scene, a To scene, or both.");
    if (auto r = check_optional_name(c.from); !r) return r;
    if (auto r = check_optional_name(c.to); !r) return r;
    return check_optional_name(c.transition);
  }
  Check operator()(const cmd::ListSceneItems& c) const { return name(c.scene); }
  Check operator()(const cmd::AddNewSource& c) const {
    if (auto r = name(c.scene); !r) return r;
    return new_source(c.kind, c.name, c.settings);
  }
  Check operator()(const cmd::AddExistingSource& c) const { return both_names(c.scene, c.source); }
  Check operator()(const cmd::EditSceneItem& c) const { return name(c.scene); }
  Check operator()(const cmd::RenameSource& c) const { return both_names(c.source, c.new_name); }
  Check operator()(const cmd::SourceSettings& c) const { return name(c.source); }
  Check operator()(const cmd::SourceOptions& c) const { return name(c.source); }
  Check operator()(const cmd::UpdateSourceSettings& c) const {
    if (auto r = name(c.source); !r) return r;
    return settings_object(c.settings);
  }
  Check operator()(const cmd::SceneAudio& c) const { return name(c.scene); }
  Check operator()(const cmd::SourceAudio& c) const { return name(c.source); }
  Check operator()(const cmd::SetSourceAudio& c) const { return source_audio(c); }
  Check operator()(const cmd::SetChannel& c) const { return channel(c); }
  Check operator()(const cmd::SampleLevels& c) const { return many_names(c.sources); }
  Check operator()(const cmd::PushKey& c) const { return name(c.source); }
  Check operator()(const cmd::HoldItem& c) const { return name(c.scene); }
  Check operator()(const cmd::HoldFilter& c) const { return both_names(c.source, c.filter); }
  Check operator()(const cmd::CheckPictures& c) const { return many_names(c.sources); }
  Check operator()(const cmd::SetAudioCare& c) const { return small_object(c.settings, "care: { ducking, loudness_lufs }."); }
  Check operator()(const cmd::SetPrivacy& c) const {
    return small_object(c.settings, "privacy: { hide_notifications, hide_apps }.");
  }
  Check operator()(const cmd::ListFilters& c) const { return target(c.target); }
  Check operator()(const cmd::AddFilter& c) const {
    if (auto r = target(c.target); !r) return r;
    return new_source(c.kind, c.name, c.settings);
  }
  Check operator()(const cmd::RemoveFilter& c) const { return target_and(c.target, c.filter); }
  Check operator()(const cmd::EditFilter& c) const { return target_and(c.target, c.filter); }
  Check operator()(const cmd::FilterSettings& c) const { return target_and(c.target, c.filter); }
  Check operator()(const cmd::FilterOptions& c) const { return target_and(c.target, c.filter); }
  Check operator()(const cmd::SetFilterSettings& c) const {
    if (auto r = target_and(c.target, c.filter); !r) return r;
    return settings_object(c.settings);
  }
  Check operator()(const cmd::SetFilterScope& c) const { return name(c.scene); }
  Check operator()(const cmd::Screenshot& c) const {
    // The source may be left empty, but the target is checked either way.
    if (!c.source.empty()) {
      if (auto r = name(c.source); !r) return r;
    }
    return target(c.target);
  }
  Check operator()(const cmd::WebSourceAction& c) const { return name(c.source); }
  Check operator()(const cmd::PasteFilters& c) const {
    if (auto r = target(c.target); !r) return r;
    // When the filters come from a scene item, the scene identifies it and the source name may be
    // empty. Otherwise the source name is required.
    if (c.from_item) {
      if (!c.from.empty()) {
        if (auto r = name(c.from); !r) return r;
      }
      return name(c.from_scene);
    }
    if (auto r = name(c.from); !r) return r;
    // The two names are compared only when the target is a source itself, because an item's target
    // holds its scene's name, which says nothing about the source.
    if (!c.target.item && c.target.name == c.from) return fail("from: another source than the one pasted onto.");
    return {};
  }
  Check operator()(const cmd::CopySource& c) const { return name(c.scene); }
  Check operator()(const cmd::CopyFilters& c) const {
    // Without an item the source is all there is to go by, so it must be named. With one, the
    // scene is required and the source may be empty.
    if (!c.item) return name(c.source);
    if (!c.source.empty()) {
      if (auto r = name(c.source); !r) return r;
    }
    return name(c.scene);
  }
  Check operator()(const cmd::PasteSource& c) const {
    if (auto r = name(c.scene); !r) return r;
    return clip_copy(c.clipboard, "sources");
  }
  Check operator()(const cmd::PasteFiltersFromClipboard& c) const {
    // The source name matters only for an item's target, and even there it may be empty; for a
    // plain source it is ignored.
    if (c.target.item && !c.source.empty()) {
      if (auto r = name(c.source); !r) return r;
    }
    if (auto r = target(c.target); !r) return r;
    return clip_copy(c.clipboard, "filters");
  }
  Check operator()(const cmd::SetItemBox& c) const {
    if (auto r = name(c.scene); !r) return r;
    return check_item_box(c.x, c.y, c.width, c.height);
  }
  Check operator()(const cmd::SetItemBoxes& c) const { return boxes(c); }
  Check operator()(const cmd::SetItemCrop& c) const {
    if (auto r = name(c.scene); !r) return r;
    // The same range as in transform, but the sentence differs because this command names its
    // sides differently.
    const auto bad = [](std::int32_t v) { return v < 0 || v > kLongestSide; };
    if (bad(c.left) || bad(c.top) || bad(c.right) || bad(c.bottom)) {
      return fail("crop: left, top, right, bottom, 0 to 100000 pixels.");
    }
    return {};
  }
  Check operator()(const cmd::GetItemTransform& c) const { return name(c.scene); }
  Check operator()(const cmd::SetItemTransform& c) const {
    if (auto r = name(c.scene); !r) return r;
    return transform(c.transform);
  }
  Check operator()(const cmd::TransitionKindSettings& c) const { return transition_kind(c.kind); }
  Check operator()(const cmd::SetTransitionKindSettings& c) const {
    if (auto r = transition_kind(c.kind); !r) return r;
    return check_obs_settings(c.settings);
  }
  Check operator()(const cmd::SetPreviewScene& c) const { return name(c.scene); }
  Check operator()(const cmd::StudioModeTransition& c) const { return optional_choice(c.transition); }
  Check operator()(const cmd::SetQuickTransitions& c) const { return quick_transitions(c.entries); }
  Check operator()(const cmd::SetItemTransition& c) const {
    if (auto r = name(c.scene); !r) return r;
    return optional_choice(c.transition);
  }
  Check operator()(const cmd::SetDeinterlace& c) const {
    if (auto r = name(c.source); !r) return r;
    if (std::ranges::find(kDeinterlaceModes, c.mode) != kDeinterlaceModes.end()) return {};
    // Put together from the array, so the sentence can't fall behind the modes accepted: "mode:
    // one of off, discard, retro" and so on.
    std::string help = "mode: one of ";
    for (std::size_t i = 0; i < kDeinterlaceModes.size(); ++i) {
      if (i > 0) help += ", ";
      help += kDeinterlaceModes[i];
    }
    return fail(help + ".");
  }
  Check operator()(const cmd::AddGroup& c) const { return both_names(c.scene, c.group); }
  Check operator()(const cmd::SceneThumbnail& c) const {
    if (auto r = name(c.scene); !r) return r;
    return picture_width(c.size);
  }
  Check operator()(const cmd::Picture& c) const {
    if (auto r = target(c.target); !r) return r;
    if (!c.source.empty()) {
      if (auto r = name(c.source); !r) return r;
    }
    return picture_width(c.size);
  }
  Check operator()(const cmd::SourceStatus& c) const { return name(c.source); }
  Check operator()(const cmd::ScreenStill& c) const {
    // Twice the width other pictures may have, hence a check of its own instead of picture_width.
    if (c.w < 64 || c.w > 1280) return fail("width: 64 to 1280.");
    return {};
  }
  Check operator()(const cmd::DeviceStill& c) const { return device_still(c); }
  Check operator()(const cmd::VstFilter& c) const {
    if (auto r = both_names(c.source, c.filter); !r) return r;
    constexpr std::string_view kWords[] = {"status", "open", "close", "save"};
    // Only these four words pass, spelled in lower case.
    if (std::ranges::find(kWords, c.what) == std::end(kWords)) return fail("what: status, open, close or save.");
    return {};
  }
  Check operator()(const cmd::GroupItems& c) const {
    if (auto r = both_names(c.scene, c.group); !r) return r;
    if (c.items.empty() || c.items.size() > 500) return fail("ids: the sources to group, 1 to 500.");
    return {};
  }
  Check operator()(const cmd::MoveItem& c) const {
    if (auto r = name(c.scene); !r) return r;
    if (c.to > 10000) return fail("to: a place in the list, 0 to 10000.");
    return {};
  }
  Check operator()(const cmd::Ungroup& c) const { return name(c.scene); }
  Check operator()(const cmd::SetItemGroup& c) const { return name(c.scene); }
  Check operator()(const cmd::AddSourceCopy& c) const { return both_names(c.scene, c.source); }
  Check operator()(const cmd::Media& c) const {
    if (auto r = name(c.source); !r) return r;
    // A day is the longest a media source's file may be played into.
    if (c.seek && (*c.seek < 0 || *c.seek > 86'400'000)) return fail("seek_ms: 0 to 24 hours.");
    return {};
  }
  Check operator()(const cmd::RelinkFile& c) const { return relink(c); }
  Check operator()(const cmd::SetTBar& c) const {
    // Both ends are allowed; NaN would pass the two comparisons, so it is ruled out first.
    if (!std::isfinite(c.position) || c.position < 0 || c.position > 1) return fail("at: 0 to 1.");
    return {};
  }
  Check operator()(const cmd::SelectItems& c) const { return selection(c); }
  // The rest carry nothing to check here.
  template <class Other>
  Check operator()(const Other&) const {
    return {};
  }

  // An empty list passes, as there is no name in it to refuse. The count is checked before the
  // names, which bounds the work.
  static Check many_names(const std::vector<std::string>& names) {
    if (names.size() > 64) return fail("names: up to 64 sources at once.");
    return check_each_name(names);
  }
  // The target's name is judged before the filter's, so a bad owner is reported first.
  static Check target_and(const studio::FilterTarget& t, std::string_view filter) {
    if (auto r = target(t); !r) return r;
    return name(filter);
  }
};

}  // namespace

EngineResult<void> studio_field_help(const studio::StudioCommand& command) { return std::visit(Help{}, command); }

// Absent is fine, but a string that is present goes through the name check even when it is empty.
EngineResult<void> check_optional_name(const std::optional<std::string>& n) {
  if (!n) return {};
  return name(*n);
}

// All four numbers are tested for being finite before the sizes are compared, because NaN is not
// less than 1. A width of -5 passes the first test and is caught by the second, so it gets the
// sentence about size.
EngineResult<void> check_item_box(float x, float y, float w, float h) {
  for (float v : {x, y, w, h}) {
    if (!finite_within(v, kLongestSide)) return fail("x, y, w, h: numbers from -100000 to 100000.");
  }
  if (w < 1 || h < 1) return fail("w, h: at least 1 pixel.");
  return {};
}

EngineResult<void> check_item_transform(const studio::ItemBox& t) { return transform(t); }

// The kind is judged first, so with both wrong the answer is about the kind.
EngineResult<void> check_transition_choice(std::string_view kind, std::uint64_t ms) {
  if (auto r = transition_kind(kind); !r) return r;
  return transition_length(ms);
}

// Stops at the first bad name, and accepts an empty list.
EngineResult<void> check_each_name(const std::vector<std::string>& names) {
  for (const auto& n : names) {
    if (auto r = name(n); !r) return r;
  }
  return {};
}

EngineResult<void> check_kind_id(std::string_view kind) {
  // Plain character ranges, so the answer doesn't depend on the locale and bytes outside ASCII are
  // refused. "fade_transition" passes, while a kind with a blank or a slash doesn't.
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
  };
  if (kind.empty() || kind.size() > 128 || !std::ranges::all_of(kind, allowed)) return fail(kKindIdRule);
  return {};
}

// Null stands for no settings and passes. The size is that of the compact text, so blanks in the
// request as it was sent don't count; exactly 262144 bytes still fit.
EngineResult<void> check_obs_settings(const json::Value& settings) {
  if (settings.is_null()) return {};
  if (!settings.is_object()) return fail("settings: an object of OBS setting keys and values.");
  if (json::value_to_text(settings).size() > kLongestObsSettings) return fail("settings: up to 256 KB.");
  return {};
}

}  // namespace corvalith::engine
