// What one engine source is made from: its kind and the settings that decide what
// is captured, decoded or drawn. The scene-collection reader makes one per source;
// the engine keeps the running source's spec beside it, and a graph apply keeps a
// running source untouched exactly when its new spec is equal to the old one
// (source_spec_eq), so equality is the engine's rule for "this needs a new capture".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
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
  friend bool operator==(const Color&, const Color&) = default;
};
struct Image {
  std::filesystem::path path;
  bool from_source = true;  // false for a mask filter's picture; not part of equality
  // Paths compare component by component.
  friend bool operator==(const Image& a, const Image& b) { return a.path == b.path; }
};
struct Text {
  TextStyle style;
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Countdown {
  TextStyle style;
  bool to_time = false;     // counts to an instant rather than a duration
  std::int64_t target = 0;  // the instant in ms since 1970 (to_time), else the duration in s
  std::string before;
  std::string end;
  friend bool operator==(const Countdown&, const Countdown&) = default;
};
struct InputOverlay {
  KeyLayout layout;
  std::uint32_t size = 64;
  std::uint32_t color_rest = 0xCC282828;
  std::uint32_t color_held = 0xFF1F5AFF;
  std::uint32_t color_text = 0xFFFFFFFF;
  friend bool operator==(const InputOverlay&, const InputOverlay&) = default;
};
struct WebText {
  TextStyle style;
  std::string url;
  std::string path;
  std::string words = "{}";
  std::uint64_t every_s = 30;
  friend bool operator==(const WebText&, const WebText&) = default;
};
struct Visualizer {
  std::optional<std::string> source;
  std::uint32_t bars = 32;
  std::uint32_t width = 800;
  std::uint32_t height = 200;
  std::uint32_t color = 0xFFFFFFFF;
  bool mirror = false;
  friend bool operator==(const Visualizer&, const Visualizer&) = default;
};
// A picture taken from another source (the first value is read as that source's id).
struct Derived {
  std::uint64_t from = 0;
  std::uint64_t extra = 0;
  float factor = 1.0F;
  friend bool operator==(const Derived&, const Derived&) = default;
};
struct ScreenCapture {
  std::vector<std::string> hidden_apps;  // applications kept out of the picture
  std::optional<std::string> screen_name;
  std::uint32_t screen_index = 0;
  std::uint8_t flags = 0;  // bit 0: the capture gives the screen's sound
  bool capture_cursor = true;
  friend bool operator==(const ScreenCapture&, const ScreenCapture&) = default;
  [[nodiscard]] bool gives_sound() const { return (flags & 1U) != 0; }
};
struct WindowCapture {
  std::string app_name;
  std::string window_title;
  std::uint32_t window = 0;
  bool capture_cursor = true;
  friend bool operator==(const WindowCapture&, const WindowCapture&) = default;
};
struct AppAudio {
  std::string app_name;
  friend bool operator==(const AppAudio&, const AppAudio&) = default;
};
struct DesktopAudio {
  std::string device_id;  // a speaker's monitor by the sound server's name; empty: the default speakers
  friend bool operator==(const DesktopAudio&, const DesktopAudio&) = default;
};
struct Camera {
  std::string device;
  std::optional<std::uint32_t> fps;
  std::optional<std::pair<std::int32_t, std::int32_t>> resolution;
  friend bool operator==(const Camera&, const Camera&) = default;
};
struct MicrophoneAudio {
  std::string device_id = "default";
  friend bool operator==(const MicrophoneAudio&, const MicrophoneAudio&) = default;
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
  friend bool operator==(const MediaFile&, const MediaFile&) = default;
};
struct ListedFile {
  std::filesystem::path path;
  std::uint64_t extra = 0;  // not part of equality
  friend bool operator==(const ListedFile& a, const ListedFile& b) { return a.path == b.path; }
};
struct Slideshow {
  std::vector<ListedFile> files;
  std::uint64_t slide_ms = 8000;
  std::uint64_t transition_ms = 700;
  bool cut = false;
  bool loop = true;
  bool randomize = false;
  friend bool operator==(const Slideshow&, const Slideshow&) = default;
};
struct Playlist {
  std::vector<ListedFile> files;
  bool loop = true;
  bool shuffle = false;
  friend bool operator==(const Playlist&, const Playlist&) = default;
};
// A fixed-size picture another service writes into (web pages, NDI, network media,
// the background-removal matte).
struct ExternalPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool sound = false;  // the service also hands in sound (NDI, network media, a page's own)
  friend bool operator==(const ExternalPicture&, const ExternalPicture&) = default;
  [[nodiscard]] bool gives_sound() const { return sound; }
};

}  // namespace spec

// The alternative's position is the kind's number (held together below); each kind has
// its row in graph/source_kinds.hpp.
using SourceSpec =
    std::variant<spec::Color, spec::Image, spec::Text, spec::Countdown, spec::InputOverlay, spec::WebText,
                 spec::Visualizer, spec::Derived, spec::ScreenCapture, spec::WindowCapture, spec::AppAudio,
                 spec::DesktopAudio, spec::Camera, spec::MicrophoneAudio, spec::MediaFile, spec::Slideshow,
                 spec::Playlist, spec::ExternalPicture>;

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
  ExternalPicture,  // the last: kSourceKindCount counts from it
};
inline constexpr std::size_t kSourceKindCount = static_cast<std::size_t>(SourceKind::ExternalPicture) + 1;

template <SourceKind K, class Spec>
inline constexpr bool kKindHolds =
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(K), SourceSpec>, Spec>;
static_assert(std::variant_size_v<SourceSpec> == kSourceKindCount, "one spec per kind");
static_assert(
    kKindHolds<SourceKind::Color, spec::Color> && kKindHolds<SourceKind::Image, spec::Image> &&
        kKindHolds<SourceKind::Text, spec::Text> && kKindHolds<SourceKind::Countdown, spec::Countdown> &&
        kKindHolds<SourceKind::InputOverlay, spec::InputOverlay> && kKindHolds<SourceKind::WebText, spec::WebText> &&
        kKindHolds<SourceKind::Visualizer, spec::Visualizer> && kKindHolds<SourceKind::Derived, spec::Derived> &&
        kKindHolds<SourceKind::ScreenCapture, spec::ScreenCapture> &&
        kKindHolds<SourceKind::WindowCapture, spec::WindowCapture> &&
        kKindHolds<SourceKind::AppAudio, spec::AppAudio> && kKindHolds<SourceKind::DesktopAudio, spec::DesktopAudio> &&
        kKindHolds<SourceKind::Camera, spec::Camera> &&
        kKindHolds<SourceKind::MicrophoneAudio, spec::MicrophoneAudio> &&
        kKindHolds<SourceKind::MediaFile, spec::MediaFile> && kKindHolds<SourceKind::Slideshow, spec::Slideshow> &&
        kKindHolds<SourceKind::Playlist, spec::Playlist> &&
        kKindHolds<SourceKind::ExternalPicture, spec::ExternalPicture>,
    "each kind's number is its spec's place in SourceSpec");

[[nodiscard]] inline SourceKind source_kind(const SourceSpec& s) { return static_cast<SourceKind>(s.index()); }

// Same kind and equal settings, by each kind's own equality (what it leaves out is
// said beside it); never allocates.
[[nodiscard]] inline bool source_spec_eq(const SourceSpec& a, const SourceSpec& b) { return a == b; }
// A deep copy (the variant's own copy: every text, path and list copied).
[[nodiscard]] inline SourceSpec clone_source_spec(const SourceSpec& s) { return s; }

}  // namespace corvalith::ziroraraz
