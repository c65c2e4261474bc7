/*
 * Makes the path of a new recording from the settings and one reading of the clock. The format
 * picks the extension, format_recording_name expands the pattern from left to right, and
 * recording_file_name_at joins the result to the folder and adds a counter if the name is taken.
 * One NamingInstant goes through all of it, so the date, the time and the Unix seconds in a name
 * agree. Nothing is created on disk here.
 */
#include "studio/kinds/recording_names.hpp"

#include <array>
#include <system_error>

#include <fmt/format.h>

#include "base/text/utf8.hpp"

namespace corvalith::studio {

namespace {

// Counted in characters and without the extension: 300 letters become 255, then .mp4 is added.
constexpr std::size_t kLongestName = 255;

constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};

// The characters Windows refuses in a file name, and the control characters.
bool dropped(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  // The loop also visits the literal's closing zero, which changes nothing since control
  // characters have already returned.
  for (const char32_t d : U"\"%*/:<>?\\|") {
    if (c == d) return true;
  }
  return false;
}

std::string two(int v) { return fmt::format("{:02}", v); }

std::string offset_text(std::int32_t offset_s, bool colon) {
  const char sign = offset_s < 0 ? '-' : '+';
  // The sign is taken off first so that both parts divide as positive numbers: -12600 s gives 3
  // hours and 30 minutes, written -0330 or -03:30.
  const auto a = offset_s < 0 ? -offset_s : offset_s;
  return fmt::format("{}{:02}{}{:02}", sign, a / 3600, colon ? ":" : "", (a / 60) % 60);
}

// strftime's expansion of one two-character specifier, in the C locale.
std::string expand(char s, const NamingInstant& at) {
  const std::tm& t = at.local;
  const int year = t.tm_year + 1900;
  switch (s) {
    // Names are always English, whatever the system's language. The remainder keeps a non-negative
    // field inside the table.
    case 'a': return std::string(kDays[t.tm_wday % 7].substr(0, 3));
    case 'A': return std::string(kDays[t.tm_wday % 7]);
    case 'b': return std::string(kMonths[t.tm_mon % 12].substr(0, 3));
    case 'B': return std::string(kMonths[t.tm_mon % 12]);
    case 'd': return two(t.tm_mday);
    case 'H': return two(t.tm_hour);
    // Hours 0 and 12 both read 12 on a twelve-hour clock, and 14 reads 02.
    case 'I': return two(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12);
    case 'm': return two(t.tm_mon + 1);
    case 'M': return two(t.tm_min);
    case 'p': return t.tm_hour < 12 ? "AM" : "PM";
    case 'S': return two(t.tm_sec);
    // Adding 100 keeps the result positive for years below zero: -5 gives 95.
    case 'y': return two(((year % 100) + 100) % 100);
    // Years outside four digits carry a sign: 12025 is written +12025 and -5 is written -0005.
    case 'Y': return year >= 0 && year <= 9999 ? fmt::format("{:04}", year) : fmt::format("{:+05}", year);
    case 'z': return offset_text(at.utc_offset_s, false);
    // Writes the numeric offset with a colon, as in +02:00, not a zone name.
    case 'Z': return offset_text(at.utc_offset_s, true);
    case '%': return "%";
    default: return {};
  }
}

struct Specifier {
  std::string_view text;
  char strftime;  // 0 for a picture specifier
};

// Letter case crosses over between the two forms: %MM is the month, strftime's m, and %mm the
// minutes, its M.
constexpr std::array<Specifier, 7> kObs = {{{"%CCYY", 'Y'}, {"%YY", 'y'}, {"%MM", 'm'}, {"%DD", 'd'},
                                           {"%hh", 'H'}, {"%mm", 'M'}, {"%ss", 'S'}}};
constexpr std::string_view kStrftime = "aAbBdHImMpSyYzZ";
constexpr std::array<std::string_view, 5> kPicture = {"%FPS", "%CRES", "%ORES", "%VF", "%s"};

std::string picture(std::string_view s, const NamingVideoInfo& v, const NamingInstant& at) {
  if (s == "%FPS") return std::to_string(v.fps);
  if (s == "%CRES") return fmt::format("{}x{}", v.canvas_width, v.canvas_height);
  if (s == "%ORES") return fmt::format("{}x{}", v.output_width, v.output_height);
  if (s == "%VF") return "NV12";
  return std::to_string(at.unix_seconds);
}

// A name counts as taken only when something's metadata can be read under it.
bool name_taken(const std::filesystem::path& p) {
  std::error_code ec;
  // Looks at a link itself, not its target, so a link whose target is gone still counts as taken.
  const auto st = std::filesystem::symlink_status(p, ec);
  return !ec && st.type() != std::filesystem::file_type::not_found;
}

}  // namespace

NamingInstant naming_instant_now() {
  NamingInstant at;
  const std::time_t now = std::time(nullptr);
  at.unix_seconds = static_cast<std::int64_t>(now);
  // Converts the same reading kept in unix_seconds. A second look at the clock could fall in the
  // next second.
  localtime_r(&now, &at.local);
  at.utc_offset_s = static_cast<std::int32_t>(at.local.tm_gmtoff);
  return at;
}

std::string_view recording_extension(std::string_view format) {
  if (format == "mov" || format == "fmov") return "mov";
  if (format == "mkv" || format == "flv" || format == "hls" || format == "ts") return "mkv";
  return "mp4";
}

std::string format_recording_name(std::string_view pattern, std::string_view extension, bool allow_spaces,
                                  const NamingVideoInfo& video, const NamingInstant& instant) {
  std::string out;
  std::size_t at = 0;
  const auto starts = [&](std::string_view s) { return pattern.substr(at).starts_with(s); };
  while (at < pattern.size()) {
    bool matched = false;
    // The longer forms go first. Otherwise %MM would be read as strftime's %M, the minutes,
    // followed by a literal M, and %ss as the Unix seconds and an s.
    for (const auto& s : kObs) {
      if (starts(s.text)) {
        out += expand(s.strftime, instant);
        at += s.text.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // A doubled sign is the way to get a percent sign into the name, since a literal one is
    // dropped below.
    if (starts("%%")) {
      out += '%';
      at += 2;
      continue;
    }
    if (at + 1 < pattern.size() && pattern[at] == '%' && kStrftime.find(pattern[at + 1]) != std::string_view::npos) {
      out += expand(pattern[at + 1], instant);
      at += 2;
      continue;
    }
    for (const auto s : kPicture) {
      if (starts(s)) {
        out += picture(s, video, instant);
        at += s.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // What matched nothing is literal text, taken a whole character at a time. An unknown
    // specifier loses its percent sign and keeps the rest: %Q gives Q.
    const auto step = base::decode_utf8(pattern, at);
    if (!dropped(step.scalar)) out.append(pattern.substr(at, step.size));
    at += step.size;
  }
  if (!allow_spaces) {
    for (auto& ch : out) {
      if (ch == ' ') ch = '_';
    }
  }
  // The name is cut by characters, not bytes.
  return std::string(base::take_chars(out, kLongestName)) + "." + std::string(extension);
}

std::filesystem::path recording_file_name(const NamingVideoInfo& video, const RecordingNameSettings& settings) {
  return recording_file_name_at(video, settings, naming_instant_now());
}

std::filesystem::path recording_file_name_at(const NamingVideoInfo& video, const RecordingNameSettings& settings,
                                             const NamingInstant& instant) {
  // A copy, so that the rescaled size changes what %ORES writes and leaves the canvas size and the
  // caller's value alone.
  NamingVideoInfo v = video;
  if (settings.rescale) {
    v.output_width = settings.rescale->first;
    v.output_height = settings.rescale->second;
  }
  const auto extension = recording_extension(settings.format);
  const auto name = format_recording_name(settings.name_pattern, extension, settings.allow_spaces, v, instant);
  const std::filesystem::path folder(settings.folder);
  // The name holds no slash, as literal ones are dropped and no specifier writes one, so it stays
  // directly inside the folder.
  auto path = folder / name;
  if (settings.overwrite || !name_taken(path)) return path;
  auto stem = std::filesystem::path(name).stem().string();
  // Bytes that aren't valid UTF-8 can come in with the pattern, and a numbered name then starts
  // from this plain word.
  if (!base::valid_utf8(stem)) stem = "Recording";
  const std::string_view separator = settings.allow_spaces ? " " : "_";
  // Counting starts at 2, the unnumbered file being the first: with x.mp4 and x (2).mp4 present
  // the answer is x (3).mp4.
  for (std::uint64_t n = 2;; ++n) {
    auto candidate = folder / fmt::format("{}{}({}).{}", stem, separator, n, extension);
    if (!name_taken(candidate)) return candidate;
  }
}

}  // namespace corvalith::studio
