/*
 * Turns one source's kind and JSON settings into a typed spec plus a flag for whether it gives
 * sound. read_source_content looks the kind up in a table and calls that row's reader; several
 * readers serve more than one kind and branch on the id they are handed. A reader returns either
 * content or an error text, so settings that cannot be used never yield a half-filled spec. The
 * helpers at the top undo the escapes in window strings, parse numbers strictly and expand file
 * lists for playlists and slideshows.
 */
#include "ziroraraz/graph/source_content.hpp"

#include <algorithm>
#include <system_error>

#include "base/text/ascii.hpp"
#include "base/text/split.hpp"
#include "base/text/whitespace.hpp"
#include "base/time.hpp"
#include "ziroraraz/graph/settings_read.hpp"
#include "ziroraraz/graph/text/text_settings.hpp"

namespace corvalith::ziroraraz {

// Entries are lower case and without the dot, because expand_file_list compares them with the text
// after a file name's last dot, ignoring case.
const std::array<std::string_view, 6> kPictureExtensions = {"png", "jpg", "jpeg", "gif", "webp", "bmp"};
const std::array<std::string_view, 15> kMediaExtensions = {"mp4", "m4v", "mov", "mkv", "webm", "flv",  "ts",  "avi",
                                                           "mp3", "m4a", "aac", "wav", "ogg",  "opus", "flac"};

namespace {

using Result = std::expected<ReadContent, std::string>;

ReadContent with(SourceSpec s, bool sound) { return {std::move(s), sound}; }

// Undoes the escape that keeps colons inside a field apart from the colons between fields, so it
// must run after the split: "a#3Ab" becomes "a:b". Near the end compare sees fewer than three
// characters and simply does not match.
std::string colons_back(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, 3, "#3A") == 0) {
      out.push_back(':');
      i += 3;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

// The suffix is matched in any case, so "Game.EXE" gives "Game". A bare ".exe" gives an empty
// string, which app_sound then rejects.
std::string without_exe(std::string s) {
  if (s.size() >= 4 && base::eq_ignore_ascii_case(std::string_view(s).substr(s.size() - 4), ".exe")) {
    s.resize(s.size() - 4);
  }
  return s;
}

// A positive integer where 0 also counts as missing.
std::uint32_t size_or(const Value& s, std::string_view key, std::uint32_t fallback) {
  const auto v = setting_unsigned(s, key);
  // The cap comes before the narrowing: 4294967296 becomes 4294967295, where a plain cast would
  // give 0.
  return v && *v != 0 ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*v, 0xFFFFFFFFULL)) : fallback;
}

// Accepts digits only, after at most one plus sign; spaces, a minus sign or an empty string give
// nothing.
std::optional<std::uint32_t> decimal_u32(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checking after each digit keeps the 64-bit value from wrapping however long the text is.
    if (v > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

Result local_media_file(const Value& s) {
  spec::MediaFile m;
  m.path = setting_text_or_empty(s, "local_file");
  auto speed = setting_unsigned(s, "speed_percent").value_or(100);
  // Clamped while still 64 bits wide: 0 becomes 1 and 500 becomes 200.
  m.options.speed_percent = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(speed, 1, 200));
  m.options.looping = setting_bool_or(s, "looping", false);
  m.options.restart_on_activate = setting_bool_or(s, "restart_on_activate", true);
  m.options.close_when_inactive = setting_bool_or(s, "close_when_inactive", false);
  m.options.clear_on_media_end = setting_bool_or(s, "clear_on_media_end", true);
  m.hw_decode = setting_bool_or(s, "hw_decode", true);
  return with(std::move(m), true);
}

std::vector<spec::ListedFile> listed(std::vector<std::filesystem::path> paths) {
  std::vector<spec::ListedFile> out;
  out.reserve(paths.size());
  for (auto& p : paths) out.push_back({std::move(p), 0});
  return out;
}

const std::array<std::pair<std::string_view, std::string_view>, 4> kOverlayPresets = {{
    {"wasd", "_ W _ _ LMB RMB / A S D _ _ _ / Shift Space"},
    {"arrows", "_ Up _ / Left Down Right"},
    {"fps", "Q W E R / A S D F / Shift Ctrl Space"},
    {"mouse", "LMB MMB RMB"},
}};

}  // namespace

// Keeps the order of the list and puts a folder's files where the folder stood. Anything but an
// array gives an empty result, which the playlist and slideshow readers report as an error.
std::vector<std::filesystem::path> expand_file_list(const json::Value& list,
                                                    std::span<const std::string_view> extensions) {
  std::vector<std::filesystem::path> out;
  if (!list.is_array()) return out;
  auto accepted = [&](const std::filesystem::path& p) {
    const auto name = p.filename().string();
    const auto dot = name.rfind('.');
    // A name without a dot, or with only a leading one such as ".mp3", has no extension and is
    // refused.
    if (dot == std::string::npos || dot == 0) return false;
    const auto ext = std::string_view(name).substr(dot + 1);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view e) { return base::eq_ignore_ascii_case(e, ext); });
  };
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    if (setting_bool(entry, "hidden") == std::optional<bool>(true)) continue;
    const auto value = setting_text_or_empty(entry, "value");
    if (value.empty()) continue;
    const std::filesystem::path path(value);
    std::error_code ec;
    // The status is that of the path itself, not of a link's target, so a link to a folder is not
    // expanded but added as a single path. A path whose status cannot be read is added the same
    // way.
    const auto st = std::filesystem::symlink_status(path, ec);
    if (!ec && std::filesystem::is_directory(st)) {
      std::vector<std::filesystem::path> files;
      // Only one level is read. An error ends the walk without throwing and keeps the files found
      // so far.
      for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        const auto est = it->symlink_status(e2);
        if (e2 || std::filesystem::is_directory(est) || std::filesystem::is_symlink(est)) continue;
        if (accepted(it->path())) files.push_back(it->path());
      }
      // Directory order is unspecified, so each folder is sorted by its native characters:
      // "10.mp3" comes before "2.mp3".
      std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
      out.insert(out.end(), files.begin(), files.end());
      continue;
    }
    // A path named directly is kept whatever its extension; the filter applies to folder contents
    // only.
    out.push_back(path);
  }
  return out;
}

std::expected<ReadContent, std::string> read_source_content(std::string_view kind, const json::Value& s,
                                                            std::uint32_t cw, std::uint32_t ch,
                                                            const std::vector<std::string>& hidden_apps,
                                                            const GraphReadServices& services) {
  const auto* row = find_source_kind(kind);
  // For an unknown kind the error is the bare kind id, whereas the readers below return a phrase.
  if (row == nullptr) return std::unexpected(std::string(kind));
  return row->read(s, SourceReading{kind, cw, ch, hidden_apps, services});
}

namespace kind_readers {

// A Windows device id ("{0.0.1.00000000}.{...}") names no device of this sound server,
// so such a microphone takes the default one. ALSA's default device is the sound
// server's default; its other devices are not reached through the server.
Result microphone(const Value& s, const SourceReading& r) {
  auto id = setting_text_or_empty(s, "device_id");
  if (r.id == "alsa_input_capture") {
    // The custom name must replace the marker before the check below, so that a custom "pulse" is
    // accepted like a plain one.
    if (id == "__custom__") id = setting_text_or_empty(s, "custom_pcm");
    if (!id.empty() && id != "default" && id != "pulse") {
      return std::unexpected("an ALSA microphone other than the default one (" + id + ")");
    }
    id = "default";
  }
  // The empty test comes first because id[0] is read right after it.
  if (id.empty() || id[0] == '{') id = "default";
  return with(spec::MicrophoneAudio{std::move(id)}, true);
}

// The sound server's own kind may name one speaker's monitor; "default" is the
// default speakers, as every Windows output id is here.
Result desktop_sound(const Value& s, const SourceReading& r) {
  spec::DesktopAudio d;
  if (r.id == "pulse_output_capture") {
    d.device_id = setting_text_or_empty(s, "device_id");
    // An empty device_id stands for the default speakers, so the explicit "default" is folded into
    // it.
    if (d.device_id == "default") d.device_id.clear();
  }
  return with(std::move(d), true);
}

Result app_sound(const Value& s, const SourceReading&) {
  const auto window = setting_text_or_empty(s, "window");
  // The app is the last field: "Title:Class:app.exe" gives "app". Text without a colon is taken
  // whole, and a trailing colon leaves nothing, which is refused.
  const auto colon = window.rfind(':');
  auto app = without_exe(colons_back(colon == std::string::npos ? window : window.substr(colon + 1)));
  if (app.empty()) return std::unexpected(std::string("an Application Audio Capture with no app picked"));
  return with(spec::AppAudio{std::move(app)}, true);
}

// The window setting comes in two forms. A number is used as the window handle directly, with app
// and title read from their own settings; a string holds colon-separated fields and needs a lookup
// by title to get the handle.
Result window(const Value& s, const SourceReading& r) {
  const bool game = r.id == "game_capture";
  // A game capture without a capture_mode is refused too, since only the exact text "window"
  // passes.
  if (game && setting_text(s, "capture_mode") != std::optional<std::string>("window")) {
    return std::unexpected(std::string("Game Capture of any full-screen game (use Display Capture)"));
  }
  const std::string not_open = "a window capture whose window isn't open";
  spec::WindowCapture w;
  w.capture_cursor = setting_bool_or(s, game ? "capture_cursor" : "cursor", true);
  const auto* window = member(s, "window");
  if (window != nullptr && window->is_number_unsigned()) {
    w.window = static_cast<std::uint32_t>(window->get<std::uint64_t>() & 0xFFFFFFFFULL);
    w.app_name = setting_text_or_empty(s, "owner_name");
    w.window_title = setting_text_or_empty(s, "window_name");
    return with(std::move(w), true);
  }
  if (window == nullptr || !window->is_string()) return std::unexpected(not_open);
  // Split first and unescape afterwards: "My#3A Notes:Cls:notes.exe" gives the title "My: Notes"
  // and the app "notes".
  const auto parts = base::split_on(window->get_ref<const std::string&>(), ':');
  w.window_title = colons_back(parts[0]);
  // The lookup service is optional; without it a string window counts as not open.
  const auto handle = r.services.find_window_by_title ? r.services.find_window_by_title(w.window_title) : std::nullopt;
  if (!handle) return std::unexpected(not_open);
  w.window = *handle;
  // With fewer than three fields the app name stays empty, and the capture still succeeds.
  w.app_name = parts.size() >= 3 ? without_exe(colons_back(parts[2])) : std::string();
  return with(std::move(w), true);
}

// The X screen capture names its screen by number only.
Result screen(const Value& s, const SourceReading& r) {
  const bool x_screen = r.id == "xshm_input";
  spec::ScreenCapture d;
  const auto id = std::string(base::trim(setting_text_or_empty(s, "monitor_id")));
  // The name is set only when it is a real one; the index below is read in either case, so both
  // can be present.
  if (!x_screen && !id.empty() && !base::eq_ignore_ascii_case(id, "dummy")) d.screen_name = id;
  d.screen_index =
      static_cast<std::uint32_t>(setting_unsigned(s, x_screen ? "screen" : "monitor").value_or(0) & 0xFFFFFFFFULL);
  d.capture_cursor = setting_bool_or(s, x_screen ? "show_cursor" : "capture_cursor", true);
  d.hidden_apps = r.hidden_apps;
  return with(std::move(d), false);
}

Result camera(const Value& s, const SourceReading& r) {
  spec::Camera c;
  const auto res = setting_text_or_empty(s, "resolution");
  // Both halves must parse and be non-zero: "1280x720" sets the size, while "1280x", "0x720" and
  // "1280x720x2" leave it unset.
  if (const auto x = res.find('x'); x != std::string::npos) {
    const auto w = decimal_u32(std::string_view(res).substr(0, x));
    const auto h = decimal_u32(std::string_view(res).substr(x + 1));
    if (w && h && *w != 0 && *h != 0)
      c.resolution = std::make_pair(static_cast<std::int32_t>(*w), static_cast<std::int32_t>(*h));
  }
  // A rate outside 1 to 240 is ignored rather than clamped, so 300 leaves fps unset.
  if (const auto fps = setting_unsigned(s, "fps"); fps && *fps >= 1 && *fps <= 240) {
    c.fps = static_cast<std::uint32_t>(*fps);
  }
  c.device = setting_text_or_empty(s, r.id == "v4l2_input" ? "device_id" : "video_device_id");
  return with(std::move(c), false);
}

Result external(const Value& s, const SourceReading& r) {
  if (r.id == "ndi_source") return with(spec::ExternalPicture{1920, 1080, true}, true);
  // Sound needs an explicit true, and the same value goes into both the spec and the result so
  // that they agree.
  const bool sound = setting_bool(s, "reroute_audio") == std::optional<bool>(true);
  return with(spec::ExternalPicture{size_or(s, "width", 800), size_or(s, "height", 600), sound}, sound);
}

Result media_file(const Value& s, const SourceReading& r) {
  if (r.id == "corvalith_replay") {
    const auto file = setting_text_or_empty(s, "local_file");
    // A replay with no file yet still reads successfully, as a silent colour source the size of
    // the canvas; the floor of 1 keeps a zero canvas from giving an empty picture.
    if (file.empty()) return with(spec::Color{std::max(r.canvas_width, 1U), std::max(r.canvas_height, 1U), 0}, false);
    spec::MediaFile m;
    m.path = file;
    // Filled by position, so reordering the fields of the options type would change what these
    // values mean.
    m.options = {100, false, false, false, false, 1};
    return with(std::move(m), true);
  }
  // A media source that plays a network stream gets its pictures from outside.
  if (setting_bool(s, "is_local_file") == std::optional<bool>(false)) {
    return with(spec::ExternalPicture{1280, 720, true}, true);
  }
  return local_media_file(s);
}

Result color(const Value& s, const SourceReading& r) {
  // The fallback applies only when no colour can be read from the settings; the size falls back to
  // the canvas in the same way.
  const std::uint32_t fallback = r.id == "color_source_v3" ? 0xFFD1D1D1 : 0xFFFFFFFF;
  return with(spec::Color{size_or(s, "width", r.canvas_width), size_or(s, "height", r.canvas_height),
                          setting_color(s, "color", fallback)},
              false);
}

Result image(const Value& s, const SourceReading&) {
  return with(spec::Image{setting_text_or_empty(s, "file"), true}, false);
}

Result text(const Value& s, const SourceReading& r) {
  return with(spec::Text{read_text_settings(r.id, s), setting_text_or_empty(s, "text")}, false);
}

Result playlist(const Value& s, const SourceReading&) {
  // A missing list is passed on as a null value, which expands to nothing and ends in the error
  // below.
  auto files = expand_file_list(member(s, "playlist") ? *member(s, "playlist") : Value(), kMediaExtensions);
  if (files.empty()) return std::unexpected(std::string("a playlist with no files"));
  return with(
      spec::Playlist{listed(std::move(files)), setting_bool_or(s, "loop", true), setting_bool_or(s, "shuffle", false)},
      true);
}

Result slideshow(const Value& s, const SourceReading&) {
  auto files = expand_file_list(member(s, "files") ? *member(s, "files") : Value(), kPictureExtensions);
  if (files.empty()) return std::unexpected(std::string("a slideshow with no pictures"));
  spec::Slideshow sl;
  sl.files = listed(std::move(files));
  sl.cut = setting_text(s, "transition") == std::optional<std::string>("cut");
  sl.slide_ms = setting_unsigned_in(s, "slide_time", 8000, 50, 3'600'000);
  // A cut has no transition time, so a stored transition_speed is not even read.
  sl.transition_ms = sl.cut ? 0 : setting_unsigned_in(s, "transition_speed", 700, 0, 10'000);
  sl.loop = setting_bool_or(s, "loop", true);
  sl.randomize = setting_bool_or(s, "randomize", false);
  return with(std::move(sl), false);
}

// The target has two meanings, told apart by to_time: a moment worked out from the "until" text
// and the current time, or a plain length in seconds.
Result countdown(const Value& s, const SourceReading& r) {
  spec::Countdown c;
  if (setting_text(s, "mode") == std::optional<std::string>("until")) {
    auto target = countdown_target_ms(setting_text_or_empty(s, "until"), base::now_unix_ms());
    if (!target) return std::unexpected(target.error());
    c.to_time = true;
    c.target = *target;
  } else {
    // Each part is capped on its own with no carry, so 0 minutes and 90 seconds give 59, not 90. 5
    // minutes and 30 seconds give 330, and the longest countdown is 86459 seconds.
    const auto minutes = std::min<std::uint64_t>(setting_unsigned(s, "minutes").value_or(0), 1440);
    const auto seconds = std::min<std::uint64_t>(setting_unsigned(s, "seconds").value_or(0), 59);
    c.target = static_cast<std::int64_t>(minutes * 60 + seconds);
  }
  c.before = setting_text_or_empty(s, "before");
  c.end = setting_text_or_empty(s, "end");
  c.style = read_text_settings(r.id, s);
  return with(std::move(c), false);
}

Result web_text(const Value& s, const SourceReading& r) {
  const auto url = std::string(base::trim(setting_text_or_empty(s, "url")));
  const auto lower = base::ascii_lower(url);
  if (!lower.starts_with("https://") && !lower.starts_with("http://")) {
    return std::unexpected(std::string("a web text source needs an http or https address"));
  }
  spec::WebText w;
  w.url = url;
  w.path = std::string(base::trim(setting_text_or_empty(s, "path")));
  w.words = setting_text(s, "words").value_or("{}");
  w.every_s = setting_unsigned_in(s, "every", 30, 5, 3600);
  w.style = read_text_settings(r.id, s);
  return with(std::move(w), false);
}

Result visualizer(const Value& s, const SourceReading&) {
  spec::Visualizer v;
  const auto source = setting_text_or_empty(s, "source");
  // Trimming only decides whether the name is blank; a name that is not blank is stored with its
  // spaces, and a blank one leaves the source unset.
  if (!base::trim(source).empty()) v.source = source;
  v.bars = static_cast<std::uint32_t>(setting_unsigned_in(s, "bars", 32, 8, 64));
  v.width = static_cast<std::uint32_t>(setting_unsigned_in(s, "width", 800, 16, 3840));
  v.height = static_cast<std::uint32_t>(setting_unsigned_in(s, "height", 200, 8, 2160));
  v.color = setting_color(s, "color", 0xFFFFFFFF);
  v.mirror = setting_bool_or(s, "mirror", false);
  return with(std::move(v), false);
}

Result input_overlay(const Value& s, const SourceReading&) {
  const auto choice = setting_text_or_empty(s, "layout");
  // The first preset is set beforehand, so a missing or unknown layout id ends up with the "wasd"
  // keys.
  std::string layout_text(kOverlayPresets[0].second);
  if (choice == "custom") {
    layout_text = setting_text_or_empty(s, "keys");
  } else {
    for (const auto& [id, text] : kOverlayPresets) {
      if (id == choice) layout_text = std::string(text);
    }
  }
  // Presets and custom keys go through the same parser, so a preset must follow its syntax too; a
  // parse error becomes the reader's error.
  auto layout = parse_key_layout(layout_text);
  if (!layout) return std::unexpected(layout.error());
  spec::InputOverlay o;
  o.layout = std::move(*layout);
  o.size = static_cast<std::uint32_t>(setting_unsigned_in(s, "size", 64, 16, 256));
  o.color_rest = setting_color(s, "color_rest", 0xCC282828);
  o.color_held = setting_color(s, "color_held", 0xFF1F5AFF);
  o.color_text = setting_color(s, "color_text", 0xFFFFFFFF);
  return with(std::move(o), false);
}

}  // namespace kind_readers

}  // namespace corvalith::ziroraraz
