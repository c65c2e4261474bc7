/*
 * Answers requests about single sources by joining the document, which has names and settings,
 * with the engine, which has ids, picture sizes and play positions. Views and still pictures come
 * down to view_of, which sizes them with fitted; the still pictures then go through capture. The
 * media functions start the engine when there is none, and both commands end in media_status, so
 * they answer with the state read after the command. The device preview and the retry check share
 * source_matches_device, and both work on a copy of the collection's sources.
 */
#include "studio/own_engine/source_views.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "base/try.hpp"
#include "studio/document/document_reading.hpp"
#include "studio/document/kind_catalogue.hpp"
#include "studio/document/lookups.hpp"
#include "studio/own_engine/own_engine.hpp"
#include "ziroraraz/engine/media_engine.hpp"
#include "ziroraraz/engine/status/support_probes.hpp"

namespace corvalith::studio {

namespace {

constexpr std::uint32_t kSmallestView = 64;
constexpr std::uint32_t kLargestView = 640;
constexpr std::uint32_t kLargestPreview = 320;

constexpr std::array<std::string_view, 6> kCameraKinds = {"v4l2_input",       "dshow_input",        "macos-avcapture",
                                                          "av_capture_input", "av_capture_input_v2", "macos-avcapture-fast"};
constexpr std::array<std::string_view, 6> kScreenKinds = {"xshm_input",      "game_capture",    "screen_capture",
                                                          "window_capture",  "display_capture", "monitor_capture"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& set, std::string_view kind) {
  return std::find(set.begin(), set.end(), kind) != set.end();
}

bool display_kind(std::string_view k) { return k == "display_capture" || k == "monitor_capture" || k == "screen_capture"; }

// The width comes first: the wanted one, raised to 64, then held to the source's own width (a
// source narrower than 64 counts as 64) and to largest. The height follows the source's shape. A
// 1920x1080 source asked for 320 gives 320x180. Neither side of the source may be 0, since both
// are divided by; view_of checks that.
std::pair<std::uint32_t, std::uint32_t> fitted(std::uint32_t wanted, std::uint32_t sw, std::uint32_t sh,
                                               std::uint32_t largest) {
  std::uint32_t w = std::min({std::max(wanted, kSmallestView), std::max(sw, kSmallestView), largest});
  // The product is made in 64 bits, as two 32-bit sides can exceed 32. A very flat source would
  // round down to 0, so the height is at least 1.
  std::uint32_t h = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{sh} * w / sw), 1);
  // A tall source is sized again from its height. 1080x1920 asked for 640 gives 640x1137 at first,
  // then 360x640. The width can fall below 64 this way: 100x2000 ends as 32x640.
  if (h > kLargestView) {
    h = kLargestView;
    w = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{sw} * kLargestView / sh), 1);
  }
  return {w, h};
}

StageResult<std::optional<SourceView>> view_of(Stage& stage, std::string_view name, std::uint32_t wanted,
                                               std::uint32_t largest) {
  // An unknown name fails here, before an engine is started for it.
  CORVALITH_CHECK_OR_RETURN(find_source(stage, name));
  CORVALITH_TRY(auto engine, running_engine(stage));
  const auto entry = engine->source_entry_by_name(std::string(name));
  // No picture yet is an empty result, not an error, so the caller can ask again. A side of 0
  // counts as no picture and is kept away from the divisions in fitted.
  if (!entry || !entry->picture_size || entry->picture_size->first == 0 || entry->picture_size->second == 0) {
    return std::optional<SourceView>();
  }
  const auto [sw, sh] = *entry->picture_size;
  const auto [w, h] = fitted(wanted, sw, sh, largest);
  // The view takes its own share of the engine, which therefore lives at least as long as the
  // view.
  return std::optional<SourceView>(SourceView{std::move(engine), entry->id, w, h, sw, sh});
}

StageResult<std::optional<ziroraraz::RgbaImage>> capture(const std::optional<SourceView>& view) {
  // An empty view passes through as an empty picture, apart from the errors the engine gives.
  if (!view) return std::optional<ziroraraz::RgbaImage>();
  return view->engine->source_picture(view->source, view->width, view->height);
}

StageError say(std::string text) { return StageError{std::move(text)}; }

}  // namespace

bool is_camera_kind(std::string_view kind) { return one_of(kCameraKinds, kind); }

StageResult<std::optional<SourceView>> source_view_size(Stage& stage, std::string_view name,
                                                        std::uint32_t wanted_width) {
  return view_of(stage, name, wanted_width, kLargestView);
}

StageResult<std::pair<std::optional<SourceView>, std::string>> item_picture_request(
    Stage& stage, std::string_view scene, std::int64_t id, std::optional<std::string_view> expected,
    std::uint32_t wanted_width) {
  CORVALITH_TRY(const auto item, scene_item(stage, scene, id));
  const std::string source(name_of(item));
  // A caller that says which source it means is refused when the id stands for another one, so it
  // doesn't get the wrong picture.
  if (expected && *expected != source) return std::unexpected(failure::no_source_for_item(*expected, id, scene));
  auto holder = locate_scene_item(stage, scene, id);
  CORVALITH_TRY(auto view, source_view_size(stage, source, wanted_width));
  return std::pair{std::move(view), std::move(holder)};
}

StageResult<std::optional<ziroraraz::RgbaImage>> take_source_picture(Stage& stage, std::string_view name,
                                                                     std::uint32_t width) {
  CORVALITH_TRY(const auto view, source_view_size(stage, name, width));
  return capture(view);
}

StageResult<std::optional<ziroraraz::RgbaImage>> take_item_picture(Stage& stage, std::string_view scene,
                                                                   std::int64_t id,
                                                                   std::optional<std::string_view> expected,
                                                                   std::uint32_t width) {
  CORVALITH_TRY(const auto request, item_picture_request(stage, scene, id, expected, width));
  return capture(request.first);
}

// The kind is settled first. In device mode any camera kind matches any other, and the kind
// argument isn't looked at; otherwise the kinds must be equal or both be display captures. Only
// then are the settings compared, and a source without a settings object never matches.
bool source_matches_device(const Value& source, std::string_view kind, std::string_view key, const Value& value,
                           bool device_mode) {
  const auto own = kind_of(source);
  if (device_mode) {
    if (!one_of(kCameraKinds, own)) return false;
  } else if (own != kind && !(display_kind(own) && display_kind(kind))) {
    return false;
  }
  const Value* settings = member(source, "settings");
  if (settings == nullptr || !settings->is_object()) return false;
  // A member under the asked key decides alone, even when it differs: asked for "uid", a source
  // with another "uid" is refused without a look at its "device".
  if (const Value* v = member(*settings, key)) return deep_equal(*v, value);
  if (!device_mode) return false;
  // Reached only in device mode when the asked key is missing. Since several of these can be
  // present, a "device" that differs still leaves "uid" to be tried.
  for (const auto name : {"device", "uid", "video_device_id"}) {
    const Value* v = member(*settings, name);
    if (v == nullptr) continue;
    if (deep_equal(*v, value)) return true;
    if (std::string_view(name) == "video_device_id") return false;
  }
  return false;
}

std::optional<SourceView> device_source_preview(Stage& stage, std::string_view kind, std::string_view device_id,
                                                const Value& device_settings, std::uint32_t width) {
  Value sources;
  {
    // The sources are copied so that the read access ends with this block, before view_of goes
    // back to the stage.
    auto doc = stage.document.read();
    if (!doc) return std::nullopt;
    const Value* s = sources_of(**doc);
    sources = s != nullptr ? *s : Value::array();
  }
  const bool camera = one_of(kCameraKinds, kind);
  if (!camera && !one_of(kScreenKinds, kind)) return std::nullopt;
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  // The engine is only looked at here; view_of starts one when a source matches, so a device that
  // no source captures starts nothing.
  if (auto cell = stage.engine.read(); cell) engine = **cell;
  const Value wanted(std::string{device_id});
  for (const auto& s : sources) {
    bool matches = false;
    // The id is tried under each of these names, because the kinds don't agree on one. A single
    // match is enough.
    for (const auto key : {"device", "uid", "video_device_id", "device_id"}) {
      matches = matches || source_matches_device(s, kind, key, wanted, camera);
    }
    if (!matches && device_settings.is_object()) {
      // The settings given for the device are tried next, each under its own key; again one equal
      // member is enough.
      for (const auto& [key, value] : device_settings.items()) matches = matches || source_matches_device(s, kind, key, value, camera);
    }
    if (!matches) continue;
    // A camera source still waiting for its device is passed over, so a later source with the same
    // device can serve the preview. Without an engine there's no status to go by, and the first
    // match is used.
    if (camera && engine && engine->item_status_by_name(std::string(name_of(s))) == std::optional<std::string>("waiting")) {
      continue;
    }
    // The wanted width is held to 64 to 320 here, while the height may still reach 640 for a tall
    // source.
    auto view = view_of(stage, name_of(s), std::clamp(width, kSmallestView, kLargestPreview), kLargestView);
    if (view && *view) return **view;
    // The first source to get this far decides: an error or a missing picture both answer none,
    // and later matches aren't tried.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<MediaAction> media_action_of(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, MediaAction>, 7> kWords{{
      {"play", MediaAction::Play},       {"pause", MediaAction::Pause}, {"play_pause", MediaAction::PlayPause},
      {"restart", MediaAction::Restart}, {"stop", MediaAction::Stop},   {"next", MediaAction::Next},
      {"previous", MediaAction::Previous},
  }};
  for (const auto& [w, action] : kWords) {
    if (w == word) return action;
  }
  return std::nullopt;
}

StageResult<MediaStatus> media_status(Stage& stage, std::string_view name) {
  CORVALITH_TRY(auto engine, running_engine(stage));
  CORVALITH_TRY(const auto source, find_source(stage, name));
  const auto entry = engine->source_entry_by_name(std::string(name));
  if (!entry) return std::unexpected(failure::not_playing_yet(name));
  const auto position = engine->media_position(entry->id);
  // Only states 0 to 3 have an entry in kStates, so this check also keeps the index below in
  // range.
  if (position.state > 3) return std::unexpected(failure::not_playing(name));
  MediaStatus status;
  // The order is that of the engine's state numbers; media_action relies on 0 being playing as
  // well.
  static constexpr std::array<MediaState, 4> kStates = {MediaState::Playing, MediaState::Paused, MediaState::Stopped,
                                                        MediaState::Ended};
  status.state = kStates[position.state];
  // Whole milliseconds, rounded down: 1,999,999 ns is 1 ms.
  status.time_ms = static_cast<std::int64_t>(position.position_ns / 1'000'000);
  status.duration_ms = static_cast<std::int64_t>(position.length_ns / 1'000'000);
  const Value* settings = member(source, "settings");
  const Value effective = settings_over_defaults(stage.kinds(), kind_of(source), settings != nullptr ? *settings : Value());
  if (const auto file = text_member(effective, "local_file"); file && !file->empty()) {
    std::error_code ec;
    // The link itself is looked at, not its target, so a symbolic link gets no size. The error
    // codes keep a missing or unreadable file from throwing; the status is then answered without
    // its size.
    const auto st = std::filesystem::symlink_status(std::string(*file), ec);
    if (!ec && std::filesystem::is_regular_file(st)) {
      const auto bytes = std::filesystem::file_size(std::string(*file), ec);
      if (!ec) status.file_bytes = bytes;
    }
  }
  return status;
}

StageResult<MediaStatus> media_action(Stage& stage, std::string_view name, MediaAction action) {
  CORVALITH_TRY(auto engine, running_engine(stage));
  CORVALITH_CHECK_OR_RETURN(find_source(stage, name));
  const auto entry = engine->source_entry_by_name(std::string(name));
  if (!entry) return std::unexpected(failure::not_playing_yet(name));
  using C = ziroraraz::MediaCommand;
  C command = C::Restart;
  switch (action) {
    case MediaAction::Play: command = C::Play; break;
    case MediaAction::Pause: command = C::Pause; break;
    // Only a source that is playing now (state 0) is paused; in any other state, stopped and ended
    // included, it gets Play.
    case MediaAction::PlayPause: command = engine->media_position(entry->id).state == 0 ? C::Pause : C::Play; break;
    case MediaAction::Stop: command = C::Stop; break;
    // Next and Previous are sent as a restart of the same source.
    case MediaAction::Restart:
    case MediaAction::Next:
    case MediaAction::Previous: command = C::Restart; break;
  }
  if (auto sent = engine->media_control(entry->id, command, 0); !sent) {
    return std::unexpected(say(ziroraraz::engine_error_text(sent.error())));
  }
  // The command has already gone out here, so an error from this reading doesn't mean that it was
  // refused.
  return media_status(stage, name);
}

StageResult<MediaStatus> seek_media_source(Stage& stage, std::string_view name, std::int64_t time_ms) {
  CORVALITH_TRY(auto engine, running_engine(stage));
  CORVALITH_CHECK_OR_RETURN(find_source(stage, name));
  const auto entry = engine->source_entry_by_name(std::string(name));
  if (!entry) return std::unexpected(failure::not_playing_yet(name));
  // Raised to 0 before the cast, as a negative time would turn into a huge unsigned one. 1500 ms
  // becomes 1,500,000,000 ns.
  const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(time_ms, 0)) * 1'000'000;
  if (auto sent = engine->media_control(entry->id, ziroraraz::MediaCommand::Seek, ns); !sent) {
    return std::unexpected(say(ziroraraz::engine_error_text(sent.error())));
  }
  return media_status(stage, name);
}

std::vector<std::pair<std::string, std::string>> monitoring_device_list() {
  std::vector<std::pair<std::string, std::string>> out{{"Default", "default"}};
  for (const auto& d : ziroraraz::list_audio_devices()) {
    // The name fills both places, so an output is picked by name; inputs are left out.
    if (d.kind == "output") out.emplace_back(d.name, d.name);
  }
  return out;
}

// Goes through the sources in the collection's order and stops at the first one confirmed. Kinds
// other than the camera ones, and a document that can't be read, answer 0.
std::uint8_t retry_waiting_capture(Stage& stage, std::string_view kind, std::string_view key, const Value& value) {
  if (!one_of(kCameraKinds, kind)) return 0;
  Value sources;
  {
    auto doc = stage.document.read();
    if (!doc) return 0;
    const Value* s = sources_of(**doc);
    sources = s != nullptr ? *s : Value::array();
  }
  std::shared_ptr<ziroraraz::MediaEngine> engine;
  if (auto cell = stage.engine.read(); cell) engine = **cell;
  bool waiting = false;
  for (const auto& s : sources) {
    // Two ways to match: the same kind with this very key, or any camera kind, which may also hold
    // the value under another device name.
    if (!source_matches_device(s, kind, key, value, false) && !source_matches_device(s, kind, key, value, true)) continue;
    // With no engine nothing can count as waiting, so the answer stays 0.
    if (!engine) continue;
    const std::string name(name_of(s));
    if (engine->item_status_by_name(name) != std::optional<std::string>("waiting")) continue;
    waiting = true;
    // The status text has just said "waiting"; the source is confirmed when the engine has an
    // entry for it and its own waiting check says no. Otherwise the search goes on, and 2 is
    // answered if no later one is confirmed.
    if (engine->source_entry_by_name(name).has_value() && !engine->source_waiting_by_name(name)) return 1;
  }
  return waiting ? 2 : 0;
}

}  // namespace corvalith::studio
