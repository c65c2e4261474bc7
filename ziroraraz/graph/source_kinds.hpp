// The kinds of source the engine makes, one row each: the scene document's kind ids
// read as the kind, the reader of their settings, and what the engine knows of the
// kind before it builds one. The Studio's list of kinds reads the same rows.
// A new kind brings its spec (source_spec.hpp), its reader and its feed in files of
// its own, its row here and its builder in the engine's table of builders
// (engine/apply/source_builders.cpp); static_asserts hold the kinds, the specs and
// both tables in one order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value_fwd.hpp"
#include "ziroraraz/graph/source_spec.hpp"

namespace corvalith::ziroraraz {

struct GraphReadServices;

// A source's settings read into the engine's spec, with whether it gives sound.
struct ReadContent {
  SourceSpec content;
  bool has_sound = false;
};

// What a reader knows beside the source's settings.
struct SourceReading {
  std::string_view id;  // the document's kind id
  std::uint32_t canvas_width = 0;
  std::uint32_t canvas_height = 0;
  const std::vector<std::string>& hidden_apps;  // applications kept out of screen pictures
  const GraphReadServices& services;
};

// The spec, or a short reason for the user.
using SourceReader = std::expected<ReadContent, std::string> (*)(const json::Value& settings,
                                                                 const SourceReading& reading);

// Whether a running source of the kind gives sound: never, always, or as its
// SourceSpec asks (its `gives_sound`).
enum class KindSound : std::uint8_t { Never, Always, WhenAsked };

struct SourceKindRow {
  SourceKind kind = SourceKind::Color;
  std::span<const std::string_view> ids;  // none: only the engine makes the kind
  SourceReader read = nullptr;            // there exactly when ids are
  bool device = false;                    // opened on a worker, watched and reopened by the watchdog
  KindSound sound = KindSound::Never;
  bool redrawn_in_place = false;  // a changed spec is drawn again at once, without a full graph apply
};

// The readers (graph/source_content.cpp). A reader may make another kind than its
// row's where the settings say so (a media source that plays a network stream).
namespace kind_readers {
std::expected<ReadContent, std::string> color(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> image(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> text(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> countdown(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> input_overlay(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> web_text(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> visualizer(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> screen(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> window(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> app_sound(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> desktop_sound(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> camera(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> microphone(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> media_file(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> slideshow(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> playlist(const json::Value& settings, const SourceReading& reading);
std::expected<ReadContent, std::string> external(const json::Value& settings, const SourceReading& reading);
}  // namespace kind_readers

namespace kind_ids {
inline constexpr std::string_view kColor[] = {"color_source", "color_source_v2", "color_source_v3"};
inline constexpr std::string_view kImage[] = {"image_source"};
inline constexpr std::string_view kText[] = {"text_gdiplus", "text_gdiplus_v2", "text_gdiplus_v3", "text_ft2_source",
                                             "text_ft2_source_v2"};
inline constexpr std::string_view kCountdown[] = {"corvalith_countdown"};
inline constexpr std::string_view kInputOverlay[] = {"corvalith_inputs"};
inline constexpr std::string_view kWebText[] = {"corvalith_web_text"};
inline constexpr std::string_view kVisualizer[] = {"corvalith_visualizer"};
inline constexpr std::string_view kScreen[] = {"monitor_capture", "xshm_input"};
inline constexpr std::string_view kWindow[] = {"window_capture", "game_capture"};
inline constexpr std::string_view kAppSound[] = {"wasapi_process_output_capture"};
inline constexpr std::string_view kDesktopSound[] = {"wasapi_output_capture", "pulse_output_capture"};
inline constexpr std::string_view kCamera[] = {"dshow_input", "v4l2_input"};
inline constexpr std::string_view kMicrophone[] = {"wasapi_input_capture", "pulse_input_capture", "alsa_input_capture"};
inline constexpr std::string_view kMediaFile[] = {"ffmpeg_source", "corvalith_replay"};
inline constexpr std::string_view kSlideshow[] = {"slideshow", "slideshow_v2", "image_slide_show"};
inline constexpr std::string_view kPlaylist[] = {"vlc_source"};
inline constexpr std::string_view kExternal[] = {"browser_source", "corvalith_web", "ndi_source"};
}  // namespace kind_ids

inline constexpr std::array<SourceKindRow, kSourceKindCount> kSourceKinds = {{
    {.kind = SourceKind::Color, .ids = kind_ids::kColor, .read = kind_readers::color, .redrawn_in_place = true},
    {.kind = SourceKind::Image, .ids = kind_ids::kImage, .read = kind_readers::image, .redrawn_in_place = true},
    {.kind = SourceKind::Text, .ids = kind_ids::kText, .read = kind_readers::text, .redrawn_in_place = true},
    {.kind = SourceKind::Countdown, .ids = kind_ids::kCountdown, .read = kind_readers::countdown},
    {.kind = SourceKind::InputOverlay, .ids = kind_ids::kInputOverlay, .read = kind_readers::input_overlay},
    {.kind = SourceKind::WebText, .ids = kind_ids::kWebText, .read = kind_readers::web_text},
    {.kind = SourceKind::Visualizer, .ids = kind_ids::kVisualizer, .read = kind_readers::visualizer},
    // A picture taken from another source: a clone in the document is an alias of its source.
    {.kind = SourceKind::Derived},
    {.kind = SourceKind::ScreenCapture,
     .ids = kind_ids::kScreen,
     .read = kind_readers::screen,
     .device = true,
     .sound = KindSound::WhenAsked},
    {.kind = SourceKind::WindowCapture,
     .ids = kind_ids::kWindow,
     .read = kind_readers::window,
     .device = true,
     .sound = KindSound::Always},
    {.kind = SourceKind::AppAudio,
     .ids = kind_ids::kAppSound,
     .read = kind_readers::app_sound,
     .device = true,
     .sound = KindSound::Always},
    {.kind = SourceKind::DesktopAudio,
     .ids = kind_ids::kDesktopSound,
     .read = kind_readers::desktop_sound,
     .device = true,
     .sound = KindSound::Always},
    {.kind = SourceKind::Camera, .ids = kind_ids::kCamera, .read = kind_readers::camera, .device = true},
    {.kind = SourceKind::MicrophoneAudio,
     .ids = kind_ids::kMicrophone,
     .read = kind_readers::microphone,
     .device = true,
     .sound = KindSound::Always},
    {.kind = SourceKind::MediaFile,
     .ids = kind_ids::kMediaFile,
     .read = kind_readers::media_file,
     .sound = KindSound::Always},
    {.kind = SourceKind::Slideshow, .ids = kind_ids::kSlideshow, .read = kind_readers::slideshow},
    {.kind = SourceKind::Playlist,
     .ids = kind_ids::kPlaylist,
     .read = kind_readers::playlist,
     .sound = KindSound::Always},
    // Pictures, and sound where asked, another service writes in (web pages, NDI, network media).
    {.kind = SourceKind::ExternalPicture,
     .ids = kind_ids::kExternal,
     .read = kind_readers::external,
     .sound = KindSound::WhenAsked},
}};

namespace source_kinds_detail {
constexpr bool rows_in_kind_order() {
  for (std::size_t i = 0; i < kSourceKinds.size(); ++i) {
    if (static_cast<std::size_t>(kSourceKinds[i].kind) != i) return false;
  }
  return true;
}
constexpr bool ids_once() {
  std::size_t seen = 0;
  for (const auto& a : kSourceKinds) {
    for (const auto id : a.ids) {
      for (const auto& b : kSourceKinds) {
        for (const auto other : b.ids) seen += other == id ? 1 : 0;
      }
      if (seen != 1) return false;
      seen = 0;
    }
  }
  return true;
}
}  // namespace source_kinds_detail
static_assert(source_kinds_detail::rows_in_kind_order(), "row n is the n-th kind");
// That a kind the document names has a reader is checked by its test: a
// sanitizer build cannot compare a function's address with null at compile time.
static_assert(source_kinds_detail::ids_once(), "a document id is read as one kind");

[[nodiscard]] constexpr const SourceKindRow& source_kind_row(SourceKind kind) {
  return kSourceKinds[static_cast<std::size_t>(kind)];
}
// The row that reads a document kind id, or none.
[[nodiscard]] constexpr const SourceKindRow* find_source_kind(std::string_view id) {
  for (const auto& row : kSourceKinds) {
    for (const auto known : row.ids) {
      if (known == id) return &row;
    }
  }
  return nullptr;
}

[[nodiscard]] constexpr bool is_device_kind(SourceKind kind) { return source_kind_row(kind).device; }
[[nodiscard]] bool spec_has_sound(const SourceSpec& spec);

}  // namespace corvalith::ziroraraz
