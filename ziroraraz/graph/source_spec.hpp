// What one engine source is made from: its kind and the settings that decide what
// is captured, decoded or drawn. The scene-collection reader makes one per source;
// the engine keeps the running source's spec beside it, and a graph apply keeps a
// running source untouched exactly when its new spec is equal to the old one
// (source_spec_eq), so equality is the engine's rule for "this needs a new capture".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ziroraraz/graph/text/key_layout.hpp"
#include "ziroraraz/graph/text/text_style.hpp"

namespace corvalith::ziroraraz {

namespace spec {

struct Color {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t color = 0xFFFFFFFF;  // 0xAABBGGRR
};
struct Image {
  std::filesystem::path path;
  bool from_source = true;  // false for a mask filter's picture; not part of equality
};
struct Text {
  TextStyle style;
  std::string text;
};
struct Countdown {
  TextStyle style;
  bool to_time = false;     // counts to an instant rather than a duration
  std::int64_t target = 0;  // the instant in ms since 1970 (to_time), else the duration in s
  std::string before;
  std::string end;
};
struct InputOverlay {
  KeyLayout layout;
  std::uint32_t size = 64;
  std::uint32_t color_rest = 0xCC282828;
  std::uint32_t color_held = 0xFF1F5AFF;
  std::uint32_t color_text = 0xFFFFFFFF;
};
struct WebText {
  TextStyle style;
  std::string url;
  std::string path;
  std::string words = "{}";
  std::uint64_t every_s = 30;
};
struct Visualizer {
  std::optional<std::string> source;
  std::uint32_t bars = 32;
  std::uint32_t width = 800;
  std::uint32_t height = 200;
  std::uint32_t color = 0xFFFFFFFF;
  bool mirror = false;
};
// A picture taken from another source (the first value is read as that source's id).
struct Derived {
  std::uint64_t from = 0;
  std::uint64_t extra = 0;
  float factor = 1.0F;
};
struct ScreenCapture {
  std::vector<std::string> hidden_apps;  // applications kept out of the picture
  std::optional<std::string> screen_name;
  std::uint32_t screen_index = 0;
  std::uint8_t flags = 0;
  bool capture_cursor = true;
};
struct WindowCapture {
  std::string app_name;
  std::string window_title;
  std::uint32_t window = 0;
  bool capture_cursor = true;
};
struct AppAudio {
  std::string app_name;
};
struct DesktopAudio {};
struct Camera {
  std::string device;
  std::optional<std::uint32_t> fps;
  std::optional<std::pair<std::int32_t, std::int32_t>> resolution;
};
struct MicrophoneAudio {
  std::string device_id = "default";
};
struct MediaOptions {
  std::uint32_t speed_percent = 100;
  bool looping = false;
  bool restart_on_activate = true;
  bool close_when_inactive = false;
  bool clear_on_media_end = true;
  std::uint32_t count = 1;  // handed to the player unchanged
  friend bool operator==(const MediaOptions&, const MediaOptions&) = default;
};
struct MediaFile {
  std::filesystem::path path;
  MediaOptions options;
  bool hw_decode = true;
};
struct ListedFile {
  std::filesystem::path path;
  std::uint64_t extra = 0;  // not part of equality
};
struct Slideshow {
  std::vector<ListedFile> files;
  std::uint64_t slide_ms = 8000;
  std::uint64_t transition_ms = 700;
  bool cut = false;
  bool loop = true;
  bool randomize = false;
};
struct Playlist {
  std::vector<ListedFile> files;
  bool loop = true;
  bool shuffle = false;
};
// A fixed-size picture another service writes into (web pages, NDI, network media,
// the background-removal matte).
struct ExternalPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace spec

// The alternative's position is the kind's number.
using SourceSpec = std::variant<spec::Color, spec::Image, spec::Text, spec::Countdown, spec::InputOverlay,
                                spec::WebText, spec::Visualizer, spec::Derived, spec::ScreenCapture,
                                spec::WindowCapture, spec::AppAudio, spec::DesktopAudio, spec::Camera,
                                spec::MicrophoneAudio, spec::MediaFile, spec::Slideshow, spec::Playlist,
                                spec::ExternalPicture>;

enum class SourceKind : std::uint8_t {
  Color = 0,
  Image,
  Text,
  Countdown,
  InputOverlay,
  WebText,
  Visualizer,
  Derived,
  ScreenCapture,
  WindowCapture,
  AppAudio,
  DesktopAudio,
  Camera,
  MicrophoneAudio,
  MediaFile,
  Slideshow,
  Playlist,
  ExternalPicture,
};

[[nodiscard]] inline SourceKind source_kind(const SourceSpec& s) { return static_cast<SourceKind>(s.index()); }

// Same kind and equal compared settings; never allocates.
[[nodiscard]] bool source_spec_eq(const SourceSpec& a, const SourceSpec& b);
// A deep copy (the variant's own copy: every text, path and list copied).
[[nodiscard]] inline SourceSpec clone_source_spec(const SourceSpec& s) { return s; }

// The six capture kinds, opened on a worker and watched by the watchdog.
[[nodiscard]] bool is_device_kind(SourceKind k);
// Whether the kind carries sound in the engine (a display capture never does here).
[[nodiscard]] bool spec_has_sound(const SourceSpec& s);

}  // namespace corvalith::ziroraraz
