/*
 * Compares two engine specs, and answers from a spec's kind whether it is a device and whether it
 * gives sound. source_spec_eq checks the kinds first and then visits both variants with Eq, where
 * the pair of types picks the overload. That overload compares fields itself or hands file lists
 * to files_eq and key layouts to layout_eq. Nothing here keeps state or changes its arguments.
 */
#include "ziroraraz/graph/source_spec.hpp"

#include <algorithm>

namespace corvalith::ziroraraz {
namespace {

// std::equal with both ends given also compares the lengths, so {a, b} and {a} differ and the
// shorter list is not read past its end. A file's extra word is left out: {a, 0} equals {a, 7}.
bool files_eq(const std::vector<spec::ListedFile>& a, const std::vector<spec::ListedFile>& b) {
  // Only the paths take part, in order; paths compare component by component.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const spec::ListedFile& x, const spec::ListedFile& y) { return x.path == y.path; });
}

// Rows are matched by position, and keys by position inside them, so the same keys broken into
// rows differently are unequal: three keys as 2 + 1 differ from 1 + 2.
bool layout_eq(const KeyLayout& a, const KeyLayout& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const KeyRow& x, const KeyRow& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const std::optional<OverlayKey>& p, const std::optional<OverlayKey>& q) {
                        // Two gaps match, and a gap never matches a key. Past this line both
                        // optionals hold a key, which the dereferences below need.
                        if (!p || !q) return !p && !q;
                        return overlay_key_eq(*p, *q);
                      });
  });
}

// std::visit over two variants needs a call for every pair of the 18 kinds, 324 in all, each
// returning bool. The template at the end serves the mixed pairs; for two specs of one type the
// plain overload wins over it.
struct Eq {
  bool operator()(const spec::Color& a, const spec::Color& b) const {
    return a.width == b.width && a.height == b.height && a.color == b.color;
  }
  bool operator()(const spec::Image& a, const spec::Image& b) const { return a.path == b.path; }
  bool operator()(const spec::Text& a, const spec::Text& b) const { return a.text == b.text && a.style == b.style; }
  bool operator()(const spec::Countdown& a, const spec::Countdown& b) const {
    return a.style == b.style && a.to_time == b.to_time && a.target == b.target && a.before == b.before &&
           a.end == b.end;
  }
  bool operator()(const spec::InputOverlay& a, const spec::InputOverlay& b) const {
    return a.size == b.size && layout_eq(a.layout, b.layout) && a.color_rest == b.color_rest &&
           a.color_held == b.color_held && a.color_text == b.color_text;
  }
  bool operator()(const spec::WebText& a, const spec::WebText& b) const {
    return a.style == b.style && a.url == b.url && a.path == b.path && a.words == b.words && a.every_s == b.every_s;
  }
  bool operator()(const spec::Visualizer& a, const spec::Visualizer& b) const {
    return a.source == b.source && a.bars == b.bars && a.width == b.width && a.height == b.height &&
           a.color == b.color && a.mirror == b.mirror;
  }
  bool operator()(const spec::Derived& a, const spec::Derived& b) const {
    return a.from == b.from && a.extra == b.extra && a.factor == b.factor;
  }
  // hidden_apps compares as a list, so the same names in another order count as a change.
  bool operator()(const spec::ScreenCapture& a, const spec::ScreenCapture& b) const {
    return a.hidden_apps == b.hidden_apps && a.screen_name == b.screen_name && a.screen_index == b.screen_index &&
           a.flags == b.flags && a.capture_cursor == b.capture_cursor;
  }
  bool operator()(const spec::WindowCapture& a, const spec::WindowCapture& b) const {
    return a.app_name == b.app_name && a.window_title == b.window_title && a.window == b.window &&
           a.capture_cursor == b.capture_cursor;
  }
  bool operator()(const spec::AppAudio& a, const spec::AppAudio& b) const { return a.app_name == b.app_name; }
  bool operator()(const spec::DesktopAudio&, const spec::DesktopAudio&) const { return true; }
  // An unset fps or resolution differs from a set one, whatever its value.
  bool operator()(const spec::Camera& a, const spec::Camera& b) const {
    return a.device == b.device && a.fps == b.fps && a.resolution == b.resolution;
  }
  bool operator()(const spec::MicrophoneAudio& a, const spec::MicrophoneAudio& b) const {
    return a.device_id == b.device_id;
  }
  bool operator()(const spec::MediaFile& a, const spec::MediaFile& b) const {
    return a.path == b.path && a.options == b.options && a.hw_decode == b.hw_decode;
  }
  bool operator()(const spec::Slideshow& a, const spec::Slideshow& b) const {
    return a.slide_ms == b.slide_ms && a.transition_ms == b.transition_ms && a.cut == b.cut && a.loop == b.loop &&
           a.randomize == b.randomize && files_eq(a.files, b.files);
  }
  bool operator()(const spec::Playlist& a, const spec::Playlist& b) const {
    return a.loop == b.loop && a.shuffle == b.shuffle && files_eq(a.files, b.files);
  }
  // Where the picture comes from (web page, NDI, network media) is not part of it.
  bool operator()(const spec::ExternalPicture& a, const spec::ExternalPicture& b) const {
    return a.width == b.width && a.height == b.height;
  }
  // A new kind without its own overload would still compile and land here, so two equal specs of
  // it would compare as different.
  template <class A, class B>
  bool operator()(const A&, const B&) const {
    return false;
  }
};

}  // namespace

bool source_spec_eq(const SourceSpec& a, const SourceSpec& b) {
  // Mixed kinds leave here, so the visit below meets pairs of one type.
  if (a.index() != b.index()) return false;
  return std::visit(Eq{}, a, b);
}

// A kind that isn't listed falls to default, so a new one counts as no device until it gets a
// case.
bool is_device_kind(SourceKind k) {
  switch (k) {
    case SourceKind::ScreenCapture:
    case SourceKind::WindowCapture:
    case SourceKind::AppAudio:
    case SourceKind::DesktopAudio:
    case SourceKind::Camera:
    case SourceKind::MicrophoneAudio:
      return true;
    default:
      return false;
  }
}

bool spec_has_sound(const SourceSpec& s) {
  switch (source_kind(s)) {
    case SourceKind::WindowCapture:
    case SourceKind::AppAudio:
    case SourceKind::DesktopAudio:
    case SourceKind::MicrophoneAudio:
    case SourceKind::MediaFile:
    case SourceKind::Playlist:
      return true;
    case SourceKind::ScreenCapture:
      // The kind alone doesn't settle it: bit 0 of flags does, so 1 and 3 give true, 0 and 2
      // false. The case matches the variant's index, so std::get finds its type.
      return (std::get<spec::ScreenCapture>(s).flags & 1U) != 0;
    default:
      return false;
  }
}

}  // namespace corvalith::ziroraraz
